#pragma once

#include <QString>

#include <utility>

namespace tarnwick::test {

// A header of `columns` cells, a delimiter row as wide, then `rows` one-cell lines, each line
// starting with `linePrefix`: md4c fills every line up to the header's width.
QString craftedTable(int columns, int rows, const QString& linePrefix = {});

// A three-column table of `rows` body rows.
QString tableOfRows(int rows);

// About `length` characters of code and the output highlight.js gives for it.
std::pair<QString, QString> highlightedCode(qsizetype length);

} // namespace tarnwick::test
