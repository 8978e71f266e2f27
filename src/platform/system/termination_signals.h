#pragma once

#include <functional>

// SIGTERM, SIGHUP and SIGINT (the system shutting down, the session ending, a
// closed terminal, Ctrl+C) reach the program as an ordinary event: the signal
// handler only writes the signal's number into a pipe, which the event loop
// watches; the handlers given here then run on the GUI thread. Used to keep
// the recovery copy and the place in the document before the program ends.
namespace TerminationSignals {

// Adds a handler, which gets the signal's number; the first call installs
// the signal handlers. The handlers run in the order they were added; once
// they have returned, the program ends as the signal would have ended it.
void install(std::function<void(int signal)> handler);

} // namespace TerminationSignals
