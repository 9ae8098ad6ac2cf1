#pragma once

#include <QTextFormat>

namespace tarnwick {

// What a rendered answer keeps in its document for the view to read back.

// Block and frame property: the bars of the quotes around it (see QuoteBars.h).
constexpr int QuoteBarsProperty = QTextFormat::UserProperty + 0x100;
// Image property: a formula's TeX with its delimiters, which copying puts in its place.
constexpr int MathSourceProperty = QTextFormat::UserProperty + 0x101;
// Block property: a block of no height between frames, or after the last one (see
// collapseEmptyBlock()).
constexpr int CollapsedBlockProperty = QTextFormat::UserProperty + 0x102;
// Image property: the address of the answer image a placeholder stands in for.
constexpr int ImagePlaceholderProperty = QTextFormat::UserProperty + 0x103;

} // namespace tarnwick
