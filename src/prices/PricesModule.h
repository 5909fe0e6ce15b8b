#pragma once

namespace tavrel {

// The price list, the sales import and the sales figures of a company.
void registerPriceScreens();

} // namespace tavrel
