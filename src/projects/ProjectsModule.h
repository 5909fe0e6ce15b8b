#pragma once

namespace tavrel {

// The project screens join the program.
void registerProjectScreens();

} // namespace tavrel
