#include "markdown/document/ListWriter.h"

#include "markdown/source/MarkdownPreprocessor.h"

#include <QFontMetricsF>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

constexpr qreal listIndentEm = 2.0; // marker width 1.5 plus spacing 0.5
constexpr qreal markerSpacingEm = 0.5;

const QString bulletMarkers[] = {u"\u2022"_s, u"\u25E6"_s, u"\u25AA"_s};

} // namespace

ListWriter::ListWriter(const MarkdownFormats& formats) : m_formats(formats)
{
}

void ListWriter::beginBulleted(const MD_BLOCK_UL_DETAIL* detail)
{
    m_lists.push_back({false, !detail || detail->is_tight != 0, 1, listIndentEm * m_formats.em});
}

void ListWriter::beginNumbered(const MD_BLOCK_OL_DETAIL* detail)
{
    const unsigned start = detail ? detail->start : 1;
    const std::size_t index = m_orderedLists++;
    const unsigned length = index < m_orderedListLengths.size() ? m_orderedListLengths[index] : 0;
    // The numbers end at a tab stop: the widest one decides how far in the items' text starts.
    const QString widest = QString::number(qint64(start) + std::max(length, 1u) - 1) + u'.';
    const qreal room = QFontMetricsF(m_formats.text.font()).horizontalAdvance(widest) + markerSpacingEm * m_formats.em;
    m_lists.push_back({true, !detail || detail->is_tight != 0, start, std::max(listIndentEm * m_formats.em, room)});
}

void ListWriter::end()
{
    m_lists.pop_back();
}

void ListWriter::beginItem(const MD_BLOCK_LI_DETAIL* item)
{
    const bool task = item && item->is_task != 0;
    const QString box = taskBox(task && (item->task_mark == 'x' || item->task_mark == 'X'));
    // A task's box stands in place of a bullet; a number keeps its place and the box follows.
    const bool numbered = !m_lists.empty() && m_lists.back().ordered;
    m_marker += task && !numbered ? box : nextMarker();
    m_box = task && numbered ? box : QString();
    m_itemStarts = true;
}

qreal ListWriter::indent(std::size_t levels) const
{
    qreal room = 0;
    for (std::size_t level = 0; level < m_lists.size() && level < levels; ++level)
        room += m_lists[level].indent;
    return room;
}

void ListWriter::hangMarker(QTextBlockFormat& format) const
{
    if (!hasMarker())
        return;
    const qreal markerRoom = m_lists.empty() ? listIndentEm * m_formats.em : m_lists.back().indent;
    format.setTextIndent(-markerRoom);
    // Tab stops count from the first line's start, which the negative indent moved left.
    format.setTabPositions({QTextOption::Tab(markerRoom, QTextOption::LeftTab)});
}

void ListWriter::openBlock(QTextCursor& cursor, const QTextCharFormat& format)
{
    m_itemStarts = false;
    if (!hasMarker())
        return;
    // The marker ends at a tab stop, so wrapped lines and the first one start together.
    cursor.insertText(std::exchange(m_marker, {}) + u'\t', format);
    if (!m_box.isEmpty())
        cursor.insertText(std::exchange(m_box, {}) + u' ', format);
}

void ListWriter::takeBoxIntoMarker(QString& text)
{
    if (!std::exchange(m_itemStarts, false))
        return;
    if (!text.startsWith(taskBox(false)) && !text.startsWith(taskBox(true)))
        return;
    if (m_lists.empty() || m_lists.back().ordered || !m_marker.endsWith(bullet()))
        return;
    m_marker.replace(m_marker.size() - 1, 1, text.first(1));
    text.remove(0, text.size() > 1 && text[1] == u' ' ? 2 : 1);
}

QString ListWriter::nextMarker()
{
    if (m_lists.empty())
        return {};
    List& list = m_lists.back();
    if (list.ordered)
        return QString::number(list.next++) + u'.';
    return bullet();
}

QString ListWriter::bullet() const
{
    return bulletMarkers[(m_lists.size() - 1) % std::size(bulletMarkers)];
}

} // namespace tarnwick
