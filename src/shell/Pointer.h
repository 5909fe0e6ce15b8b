#pragma once

namespace tavrel {

// The hourglass over the whole program around long work, and back to the
// arrow. Calls pair up; PointerDefault with no busy pointer does nothing.
void PointerBusy();
void PointerDefault();

// Busy for the life of the guard, whichever way the work ends.
class BusyPointer
{
public:
    BusyPointer() { PointerBusy(); }
    ~BusyPointer() { PointerDefault(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace tavrel
