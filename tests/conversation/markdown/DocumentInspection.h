#pragma once

#include <QList>
#include <QString>
#include <QTextDocument>
#include <QTextImageFormat>

class QTextTable;

namespace tarnwick::test {

// The image formats in the document, in order; `math` picks formulas or other images.
QList<QTextImageFormat> imageFormats(const QTextDocument& document, bool math);

// The first table of the document, or none.
QTextTable* firstTable(const QTextDocument& document);

// The text of every block, in order.
QStringList blockTexts(const QTextDocument& document);

} // namespace tarnwick::test
