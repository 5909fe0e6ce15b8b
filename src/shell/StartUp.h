#pragma once

namespace tavrel {

// The program's first steps: the screens of the shell join the registry and
// the database location screen is shown, which passes straight on to the
// main menu once the location is settled.
class StartUp
{
public:
    static void registerShellScreens();
    static void begin();
};

} // namespace tavrel
