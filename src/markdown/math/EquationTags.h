#pragma once

#include <QString>

namespace tarnwick {

// `tex` with each `\tag{x}` written as ` \qquad \mathrm{(x)}` and each `\tag*{x}` as
// ` \qquad \mathrm{x}`: MathJax lays a tagged formula out across the width of its container, as an
// SVG without a size of its own, which cannot be drawn as an image. The label then follows the
// formula instead of standing at the right edge.
QString withTagsInline(const QString& tex);

} // namespace tarnwick
