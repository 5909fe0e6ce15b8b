#pragma once

namespace tavrel {

// The contact screens join the program.
void registerContactScreens();

// While the user reads the company screen, the contact screen (its most
// frequent next step) is made ahead of time in the program's idle time, so
// that F3 only has to list the contacts.
void registerContactUpkeep();

} // namespace tavrel
