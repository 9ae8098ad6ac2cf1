/*
 * Turns termination signals into a callback on the event loop by way of a non-blocking pipe. The
 * constructor opens the pipe, installs the handler and watches the read end; a signal makes the
 * handler write a byte, and the notifier then runs drain(). The pipe's ends and the previous
 * actions are file-level state because a signal handler receives no object pointer.
 */
#include "app/TerminationSignals.h"

#include "support/RunCallback.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace tarnwick {
namespace {

constexpr std::array handledSignals {SIGTERM, SIGINT};

// The pipe's ends. The handler only writes a byte, which is async-signal-safe.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;
std::array<struct sigaction, handledSignals.size()> previousActions {};

void handleSignal(int)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onTerminate, QObject* parent)
    : QObject(parent),
      m_onTerminate(std::move(onTerminate))
{
    // Another instance holds the pipe: m_notifier stays null here, so the destructor leaves that
    // instance's handlers alone.
    if (writeEnd >= 0)
        return;
    std::array<int, 2> ends {};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    // Set before the handlers are installed, so that a signal arriving at once finds a valid
    // descriptor.
    writeEnd = ends[1];
    struct sigaction action { };
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < handledSignals.size(); ++index)
        ::sigaction(handledSignals[index], &action, &previousActions[index]);
    m_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The old handlers return before the pipe closes; otherwise a late signal would write to a
    // closed or reused descriptor.
    for (std::size_t index = 0; index < handledSignals.size(); ++index)
        ::sigaction(handledSignals[index], &previousActions[index], nullptr);
    delete m_notifier;
    ::close(readEnd);
    ::close(writeEnd);
    readEnd = -1;
    writeEnd = -1;
}

void TerminationSignals::drain()
{
    std::array<char, 64> bytes {};
    // Empties the pipe, so signals that pile up before the loop runs give one callback. The read
    // end is non-blocking, so the last read fails instead of waiting.
    while (::read(readEnd, bytes.data(), bytes.size()) > 0) { }
    runCallback(m_onTerminate);
}

} // namespace tarnwick
