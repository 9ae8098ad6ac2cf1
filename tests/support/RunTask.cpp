/*
 * Waits in a nested event loop, polling the condition every 2 ms, and aborts the process at the
 * limit.
 */
#include "support/RunTask.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace tarnwick::test {

void spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    if (done())
        return;
    QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(std::chrono::milliseconds(2));
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The condition is tested before the deadline, so work that finished just in time still
        // counts.
        if (done()) {
            loop.quit();
        } else if (deadline.hasExpired()) {
            std::fprintf(
                stderr, "test liveness limit of %lld ms exceeded: aborting\n", static_cast<long long>(limit.count()));
            std::abort();
        }
    });
    poll.start();
    loop.exec();
}

} // namespace tarnwick::test
