#pragma once

#include <QFont>

namespace tarnwick {

// The application's font at a size in device-independent pixels and a weight.
QFont welcomeGuideFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// The width a one-line plain-text label of `text` asks for in `font`.
int singleLineTextWidth(const QFont& font, const QString& text);

} // namespace tarnwick
