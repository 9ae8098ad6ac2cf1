#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>

class QPainter;
class QRectF;

namespace tarnwick {

// The tray item's image, drawn in code: a rounded square with the first letter of the
// application's name knocked out of it. Tray hosts cannot tint a template image, so the mark
// takes a light or a dark colour, whichever stands out on the panel.
class TarnwickStatusIcon {
public:
    TarnwickStatusIcon() = delete;

    // The pixel sizes tray hosts ask for.
    static const QList<int>& pixelSizes();

    // A new icon on each call, drawn at every size of pixelSizes().
    static QIcon statusBarImage(const QColor& panelColour);
    // The mark alone, drawn for `pixels` x `pixels`.
    static QImage markImage(int pixels, const QColor& markColour);
    // Near-white on a dark panel, near-black on a light one.
    static QColor markColour(const QColor& panelColour);

private:
    static void drawTemplateAppMark(QPainter& painter, const QRectF& rect, const QColor& colour);
};

} // namespace tarnwick
