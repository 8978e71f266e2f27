/*
 * Carries a signal from its handler to the event loop: onSignal writes the number to one end of a
 * socket pair, the notifier on the other end calls deliver, and that runs g_handlers before
 * raising the signal again. The first install sets this up and needs the application object, which
 * is the notifier's parent. Later calls then only add a handler.
 */
#include "platform/system/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TerminationSignals {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
int g_pipe[2] = {-1, -1};
std::vector<std::function<void(int)>> g_handlers;

// Runs in the signal's context: only a write(2), which is async-signal-safe.
extern "C" void onSignal(int signal)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

// Back on the event loop: the program's handler, then the end the signal means.
void deliver()
{
    unsigned char number = 0;
    if (::read(g_pipe[0], &number, 1) != 1)
        return;
    const int signal = number;
    for (const auto &handler : g_handlers)
        handler(signal);
    // With the default action back, raise ends the program; with onSignal still set it would only
    // write another byte.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void install(std::function<void(int)> handler)
{
    if (handler)
        g_handlers.push_back(std::move(handler));
    if (g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { deliver(); });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace TerminationSignals
