#pragma once

namespace tavrel {

// The exchange with the user's mail client.
void registerOutlookScreens();

} // namespace tavrel
