/*
 * Copies each screen's pixels into an image paired with its geometry. One failed screen fails the
 * whole grab, and so does an empty list, so a successful result holds at least one screen.
 */
#include "platform/capture/ScreenGrab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace tarnwick {

std::variant<std::vector<FrozenScreen>, QString> grabScreens()
{
    std::vector<FrozenScreen> frozen;
    for (QScreen* screen : QGuiApplication::screens()) {
        QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            return QStringLiteral("Cannot capture the screen: the X server returned no image of screen \"%1\".")
                .arg(screen->name());
        image.setDevicePixelRatio(1);
        // Braced initialisers are evaluated left to right, so size() is read before the image is
        // moved away.
        frozen.push_back({{screen->geometry(), image.size()}, std::move(image)});
    }
    if (frozen.empty())
        return QStringLiteral("Cannot capture the screen: the X server reports no screens.");
    return frozen;
}

} // namespace tarnwick
