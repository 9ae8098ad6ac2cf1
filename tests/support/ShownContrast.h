#pragma once

#include <QImage>
#include <QRect>

namespace test {

// The contrast that the pixels in `area` (in the image's logical pixels) of `image` show, as the Web Content
// Accessibility Guidelines measure it: the most frequent colour there is the background, the pixel farthest from it in
// luminance the foreground (the full-coverage pixels of text, or a line's). Transparent pixels count as the colour
// `under` them.
double shownContrast(const QImage& image, const QRect& area, const QColor& under);

} // namespace test
