#include "markdown/document/ShownText.h"

#include "markdown/document/MarkdownDocumentProperties.h"
#include "markdown/document/MarkdownStyle.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace tarnwick {

QString shownText(const QTextDocument& document, int from, int to)
{
    QString text;
    bool firstBlock = true;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        if (takesNoRoom(block))
            continue;
        if (!firstBlock)
            text += u'\n';
        firstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            if (start >= end)
                continue;
            const QVariant source = fragment.charFormat().property(MathSourceProperty);
            text
                += source.isValid() ? source.toString() : fragment.text().mid(start - fragment.position(), end - start);
        }
    }
    text.remove(QChar(0x2060));
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

} // namespace tarnwick
