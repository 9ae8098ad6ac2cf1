/*
 * Asks the desktop for a screenshot and copies the file it names. capturePortalScreenshot awaits
 * the portal's response, turns a cancel or failure into an exception and hands the returned uri to
 * copyPicture, which runs the blocking copy on a pool thread and awaits its end. The promise and
 * the abandoned flag are shared with that thread, so they stay valid when a stop ends the
 * coroutine first.
 */
#include "chat/PortalScreenshot.h"

#include "chat/PortalPicture.h"
#include "chat/ScreenshotCaptureError.h"
#include "platform/portal/PortalRequest.h"
#include "support/CancellationError.h"
#include "support/SignalWait.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <memory>

namespace tarnwick {
namespace {

using CopyResult = std::optional<ScreenshotCaptureError>;

// The portal's file may be large or slow to read: it is copied on a pool thread. A stop ends the
// wait at once; the copy then removes what it wrote.
QCoro::Task<void> copyPicture(QUrl source, QString pngPath, std::stop_token token)
{
    if (!source.isLocalFile())
        throw ScreenshotCaptureError::screenshotToolFailed(
            QStringLiteral("The desktop's screenshot portal answered without a file."));
    auto promise = std::make_shared<QPromise<CopyResult>>();
    auto abandoned = std::make_shared<std::atomic_bool>(false);
    QFutureWatcher<CopyResult> watcher;
    watcher.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, abandoned, path = source.toLocalFile(), pngPath] {
        promise->addResult(copyPortalPicture(path, pngPath, *abandoned));
        promise->finish();
    });
    // QFutureWatcher emits finished from its thread's event loop, so a copy that ends before this
    // line is not missed.
    SignalWait copied = waitForSignals(
        &watcher, std::move(token), [abandoned] { *abandoned = true; }, &QFutureWatcherBase::finished);
    co_await std::move(copied);
    // An empty result means success; a problem found on the pool thread is thrown here, in the
    // coroutine.
    if (const CopyResult problem = watcher.result())
        throw *problem;
}

} // namespace

QCoro::Task<void> capturePortalScreenshot(QDBusConnection connection, QString pngPath, std::stop_token token)
{
    const QVariantMap options {{QStringLiteral("interactive"), true}, {QStringLiteral("modal"), true}};
    const QVariantList arguments {QString()}; // no parent window: the overlay is not a Wayland window
    QCoro::Task<PortalResponse> request = requestPortal(std::move(connection),
        QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"), arguments, options, token);
    const PortalResponse response = co_await std::move(request);
    // Checked before the response code, so a stop is not mistaken for a cancel by the user.
    throwIfStopped(token);
    if (response.code == PortalResponse::cancelled)
        throw ScreenshotCaptureError::cancelled();
    if (response.code != PortalResponse::success)
        throw ScreenshotCaptureError::screenshotToolFailed(response.errorMessage.isEmpty()
                ? QStringLiteral("The desktop's screenshot portal could not take the screenshot.")
                : response.errorMessage);
    // A response without a uri gives an empty URL, which is not a local file, so copyPicture
    // rejects it.
    QCoro::Task<void> copy
        = copyPicture(QUrl(response.results.value(QStringLiteral("uri")).toString()), std::move(pngPath), token);
    co_await std::move(copy);
}

} // namespace tarnwick
