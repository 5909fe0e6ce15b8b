#pragma once

namespace tavrel {

// Registers the reports menu, the project summary and their actions.
void registerReportScreens();

} // namespace tavrel
