#pragma once

#include <QColor>
#include <QString>

namespace tarnwick {

struct CodeColour {
    QColor colour; // invalid: the text colour
    bool italic = false;
    QColor background; // invalid: none
};

// The colour of a highlighted token by its highlighter scope, for a light or a dark palette.
CodeColour codeColour(const QString& scope, bool dark);

} // namespace tarnwick
