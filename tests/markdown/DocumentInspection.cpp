/*
 * Answers questions about a rendered document without changing it. The text and image queries walk
 * the blocks in order, the image ones fragment by fragment, and tell formulas and placeholders
 * from other images by properties on the character format. The table queries look at the direct
 * children of the root frame, so a table nested inside another is neither found nor counted.
 */
#include "DocumentInspection.h"

#include "markdown/document/MarkdownDocumentProperties.h"
#include "markdown/document/MarkdownStyle.h"

#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

namespace tarnwick::test {

QList<QTextImageFormat> imageFormats(const QTextDocument& document, bool math)
{
    QList<QTextImageFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Comparing with `math` serves both kinds: false keeps the images that lack the
            // property. Placeholders are left out either way.
            if (format.isImageFormat() && format.hasProperty(MathSourceProperty) == math
                && !format.hasProperty(ImagePlaceholderProperty))
                formats.append(format.toImageFormat());
        }
    }
    return formats;
}

std::vector<std::pair<int, QTextImageFormat>> placeholders(const QTextDocument& document)
{
    std::vector<std::pair<int, QTextImageFormat>> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(ImagePlaceholderProperty))
                found.emplace_back(it.fragment().position(), format.toImageFormat());
        }
    }
    return found;
}

QTextTable* firstTable(const QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

QStringList blockTexts(const QTextDocument& document)
{
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    return texts;
}

QString shownText(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // text() returns a copy, so remove() strips the word joiners from that copy and not from
        // the document.
        if (!takesNoRoom(block))
            lines.append(block.text().remove(QChar(0x2060)));
    }
    return lines.join(u'\n');
}

int tableRowCount(const QTextDocument& document)
{
    int rows = 0;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            rows += table->rows();
    }
    return rows;
}

QTextTableCell tableCell(const QTextDocument& document, int row, int column)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        // `row` runs on through the tables: with tables of 3 and 2 rows, row 4 is not in the
        // first, becomes 4 - 3 = 1, and is read from the second.
        if (row < table->rows())
            return table->cellAt(row, column);
        row -= table->rows();
    }
    // Past the last table the caller gets a default cell, whose isValid() is false.
    return {};
}

} // namespace tarnwick::test
