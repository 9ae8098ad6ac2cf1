#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>

class QPainter;
class QRectF;

namespace tarnwick {

// The tray item's image, drawn in code: a dark rounded square with the letter T in white, ringed in
// near-white. Tray hosts cannot tint the image and the
// application cannot know the panel's colour, so the mark reads on both: the dark square on a light
// panel, the ring and the letter on a dark one. The launcher icon is the same mark.
class TarnwickStatusIcon {
public:
    TarnwickStatusIcon() = delete;

    static constexpr QRgb squareColour = 0xff1f1f22;
    static constexpr QRgb ringColour = 0xfff4f4f5;

    // The pixel sizes tray hosts ask for, at scale 1 and at scale 2.
    static const QList<int>& pixelSizes();

    // A new icon on each call, drawn at every size of pixelSizes().
    static QIcon statusBarImage();
    // The mark alone, drawn for `pixels` x `pixels`.
    static QImage markImage(int pixels);
};

} // namespace tarnwick
