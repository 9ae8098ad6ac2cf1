/*
 * Read-only queries that let tests look at a QTextDocument through its blocks and frames. Each
 * call walks the document as it stands, so content that arrives later needs another call.
 */
#include "DocumentInspection.h"

#include "conversation/markdown/MarkdownDocumentProperties.h"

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
            // Having MathSourceProperty is what marks a formula. Comparing that with `math` puts
            // an image in one of the two selections, never both.
            if (format.isImageFormat() && format.hasProperty(MathSourceProperty) == math)
                formats.append(format.toImageFormat());
        }
    }
    return formats;
}

QTextTable* firstTable(const QTextDocument& document)
{
    // Only direct children of the root frame are examined, so a table nested inside another frame
    // is not found.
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

} // namespace tarnwick::test
