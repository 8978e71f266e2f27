#pragma once

#include <functional>

// SIGTERM, SIGHUP and SIGINT (the system shutting down, the session ending, a
// closed terminal, Ctrl+C) reach the program as an ordinary event: the signal
// handler only writes the signal's number into a pipe, which the event loop
// watches; the handler given here then runs on the GUI thread. Used by the
// main window to keep the recovery copy before the program ends.
namespace TerminationSignals {

// Installs the handlers; handler gets the signal's number. Once the handler
// has returned, the program ends as the signal would have ended it.
void install(std::function<void(int signal)> handler);

} // namespace TerminationSignals
