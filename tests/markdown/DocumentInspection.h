#pragma once

#include <QList>
#include <QString>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>

#include <utility>
#include <vector>

namespace tarnwick::test {

// The image formats in the document, in order; `math` picks formulas or other images (never the
// placeholders of images not loaded).
QList<QTextImageFormat> imageFormats(const QTextDocument& document, bool math);

// The placeholders of images not loaded, in order: position and format.
std::vector<std::pair<int, QTextImageFormat>> placeholders(const QTextDocument& document);

// The first table of the document, or none.
QTextTable* firstTable(const QTextDocument& document);

// The text of every block, in order.
QStringList blockTexts(const QTextDocument& document);

// The text a reader sees: the blocks that take room, one a line, without word joiners.
QString shownText(const QTextDocument& document);

// The document's tables taken as one, chunk after chunk: their rows, and the cell at `row` and
// `column`.
int tableRowCount(const QTextDocument& document);
QTextTableCell tableCell(const QTextDocument& document, int row, int column);

} // namespace tarnwick::test
