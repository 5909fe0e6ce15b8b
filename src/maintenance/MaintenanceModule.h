#pragma once

namespace tavrel {

// The maintenance screens, opened from the main menu's advanced options.
void registerMaintenanceScreens();

} // namespace tavrel
