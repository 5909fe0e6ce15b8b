#pragma once

namespace tavrel {

// The contact screens join the program.
void registerContactScreens();

} // namespace tavrel
