/*
 * Turns document blocks into plain text, for a range or for a whole document whose result is
 * cached. The cache stores where each shown block's text ends, and a change signal records the
 * lowest position touched. The next request cuts the text back to that block and builds the rest
 * anew.
 */
#include "markdown/document/ShownText.h"

#include "markdown/document/MarkdownDocumentProperties.h"
#include "markdown/document/MarkdownStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace tarnwick {

namespace {

// What `block` shows between two positions.
QString shownBlockText(const QTextBlock& block, int from, int to)
{
    QString text;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = std::max(fragment.position(), from);
        const int end = std::min(fragment.position() + fragment.length(), to);
        if (start >= end)
            continue;
        // A formula gives its whole TeX even when the range covers just part of its fragment;
        // ordinary text is cut to the range.
        const QVariant source = fragment.charFormat().property(MathSourceProperty);
        text += source.isValid() ? source.toString() : fragment.text().mid(start - fragment.position(), end - start);
    }
    text.remove(QChar(0x2060));
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

} // namespace

QString shownText(const QTextDocument& document, int from, int to)
{
    QString text;
    bool firstBlock = true;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        if (takesNoRoom(block))
            continue;
        // The line break goes before a block, so skipped blocks leave no blank line and the text
        // gets no trailing one.
        if (!firstBlock)
            text += u'\n';
        firstBlock = false;
        text += shownBlockText(block, from, to);
    }
    return text;
}

// Changes between two requests fold into the lowest position: 40, then 12, then 90 leave 12.
ShownDocumentText::ShownDocumentText(const QTextDocument& document)
    : m_document(document),
      m_changes(QObject::connect(&document, &QTextDocument::contentsChange,
          [this](int position, int, int) { m_changedFrom = std::min(m_changedFrom.value_or(position), position); }))
{
    // A document reports its changes only once it has a layout.
    document.documentLayout();
}

ShownDocumentText::~ShownDocumentText()
{
    // The connected lambda holds `this`, so it must not outlive this object.
    QObject::disconnect(m_changes);
}

const QString& ShownDocumentText::text()
{
    if (!m_changedFrom)
        return m_text;
    const int to = m_document.characterCount() - 1;
    // Blocks that begin before the block of the first change are as they were, and so is their text.
    QTextBlock block = m_document.findBlock(std::clamp(*m_changedFrom, 0, to));
    m_changedFrom.reset();
    // With blocks at 0, 10 and 25 and a change at 14, the entries for 10 and 25 go and the text is
    // cut where block 0 ends, before its line break.
    const auto kept = std::ranges::lower_bound(m_blocks, block.position(), {}, &ShownBlock::position);
    m_blocks.erase(kept, m_blocks.end());
    m_text.truncate(m_blocks.empty() ? 0 : m_blocks.back().end);
    for (; block.isValid() && block.position() < to; block = block.next()) {
        if (takesNoRoom(block))
            continue;
        if (!m_blocks.empty())
            m_text += u'\n';
        m_text += shownBlockText(block, block.position(), to);
        m_blocks.push_back({block.position(), m_text.size()});
    }
    return m_text;
}

} // namespace tarnwick
