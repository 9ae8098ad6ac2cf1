/*
 * Receives termination signals through a descriptor that Qt's event loop watches. blockInProcess()
 * has to run first, since a signal that is not blocked takes its normal effect and does not wait
 * for the descriptor. Signals arriving between the two stay pending and are delivered once the
 * loop runs.
 */
#include "platform/capture/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tarnwick {
namespace {

// Shared by blocking, reading and unblocking, which must all cover the same signals.
sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void TerminationSignals::blockInProcess()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    const sigset_t set = terminationSet();
    // Non-blocking, so the read loop in drain() ends once nothing is pending.
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        // Without a descriptor to read them from, the signals keep their default effect.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
}

TerminationSignals::~TerminationSignals()
{
    // Deleted by hand so that it stops watching before the descriptor closes; as a child object it
    // would otherwise go later.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void TerminationSignals::drain()
{
    signalfd_siginfo info {};
    bool received = false;
    // Reads everything waiting, so several signals lead to one request.
    while (::read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        received = true;
    if (received)
        Q_EMIT terminationRequested();
}

} // namespace tarnwick
