/*
 * Saves an image through QSaveFile in a fixed order: open, restrict permissions, encode, commit. A
 * failure at any step returns a message made of the path and the reason.
 */
#include "platform/capture/PNGFile.h"

#include <QSaveFile>

namespace tarnwick {
namespace {

QString failure(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot save the screenshot to %1: %2").arg(path, reason);
}

} // namespace

std::optional<QString> writePNG(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());
    // A screenshot may show anything on the screen: private before the first byte, whatever the umask.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // Copied before cancelWriting(), which sets an error of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(path, reason);
    }
    if (!image.save(&file, "PNG")) {
        // The encoder can fail without any device error, and errorString() would then give no
        // useful reason.
        const QString reason
            = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the PNG encoder failed");
        file.cancelWriting();
        return failure(path, reason);
    }
    // The file appears at the path only here, and a write error held back until now also surfaces
    // here.
    if (!file.commit())
        return failure(path, file.errorString());
    return std::nullopt;
}

} // namespace tarnwick
