#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnwick {

// Character tests on user-perceived characters (extended grapheme clusters), decided by the
// cluster's first code point as Unicode defines the property.

// The grapheme clusters of `text`, in order.
QStringList graphemeClusters(QStringView text);

// The White_Space property (spaces, tabs, line breaks and other Unicode spaces).
bool isWhitespaceCharacter(QStringView cluster);

// A character with a Unicode numeric value (any Numeric_Type, not only decimal digits).
bool isNumberCharacter(QStringView cluster);

// `text` without spaces and tabs (Unicode Zs and U+0009) at either end, by code point.
QString trimmedSpacesAndTabs(QStringView text);

} // namespace tarnwick
