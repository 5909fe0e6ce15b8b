#pragma once

namespace tavrel {

// The company screens join the program: their screens and the actions the
// main menu and the other screens run.
void registerCompanyScreens();

} // namespace tavrel
