#include "chat/PortalScreenshot.h"

#include "chat/ScreenshotCaptureError.h"
#include "platform/portal/PortalRequest.h"
#include "support/CancellationError.h"

#include <QFile>
#include <QUrl>

namespace tarnwick {
namespace {

// Copies the picture the portal saved; the copy is the user's alone, like one the capture
// program writes.
void copyPicture(const QUrl& source, const QString& pngPath)
{
    if (!source.isLocalFile())
        throw ScreenshotCaptureError::screenshotToolFailed(
            QStringLiteral("The desktop's screenshot portal answered without a file."));
    QFile input(source.toLocalFile());
    if (!input.open(QIODevice::ReadOnly))
        throw ScreenshotCaptureError::unreadableImage();
    QFile output(pngPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        || output.write(input.readAll()) < 0 || !output.flush())
        throw ScreenshotCaptureError::screenshotToolFailed(
            QStringLiteral("Could not save the screenshot to %1: %2").arg(pngPath, output.errorString()));
}

} // namespace

QCoro::Task<void> capturePortalScreenshot(QDBusConnection connection, QString pngPath, std::stop_token token)
{
    const QVariantMap options {{QStringLiteral("interactive"), true}, {QStringLiteral("modal"), true}};
    const QVariantList arguments {QString()}; // no parent window: the overlay is not a Wayland window
    QCoro::Task<PortalResponse> request = requestPortal(std::move(connection),
        QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"), arguments, options, token);
    const PortalResponse response = co_await std::move(request);
    throwIfStopped(token);
    if (response.code == PortalResponse::cancelled)
        throw ScreenshotCaptureError::cancelled();
    if (response.code != PortalResponse::success)
        throw ScreenshotCaptureError::screenshotToolFailed(response.errorMessage.isEmpty()
                ? QStringLiteral("The desktop's screenshot portal could not take the screenshot.")
                : response.errorMessage);
    copyPicture(QUrl(response.results.value(QStringLiteral("uri")).toString()), pngPath);
}

} // namespace tarnwick
