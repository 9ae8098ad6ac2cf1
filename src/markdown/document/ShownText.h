#pragma once

#include <QString>

class QTextDocument;

namespace tarnwick {

// The text of `document` between two positions as a reader copies it: formulas as their TeX, a
// line per block, and what takes no room (kept rows, collapsed blocks, word joiners) left out.
QString shownText(const QTextDocument& document, int from, int to);

} // namespace tarnwick
