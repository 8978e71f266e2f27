#pragma once

#include <functional>

// Ends the program at once: every window goes away, the event loops stop and
// no further handler of the program runs. Handlers that may run after a
// command that can end the program (the key handling, the menu window) look at
// hasEnded() and return at once. Tests replace the stopping of the event loop
// so that the test itself goes on.
namespace ProgramEnd {

// Hides every window, closes the modal ones and stops the event loops.
void endNow();
// True once endNow() ran.
bool hasEnded();

// Tests: what stops the event loops (by default the application's exit), and
// a fresh start for the next test.
void setLoopStopper(std::function<void()> stopper);
void reset();

} // namespace ProgramEnd
