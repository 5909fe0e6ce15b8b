#pragma once

namespace tavrel {

// Registers every subsystem's screens, actions and idle upkeep with the
// shell: the program's whole wiring, which its tests start as well.
void registerSubsystems();

} // namespace tavrel
