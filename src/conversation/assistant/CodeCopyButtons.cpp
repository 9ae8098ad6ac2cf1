/*
 * Keeps one button per code block, matched by index: button i sits in the header of block i and
 * copies that block's code. After the block list changes, sync evens out the count at the back and
 * lowers m_firstUnplaced, the index from which positions are stale. A zero-interval timer then
 * runs place, so several changes in one event-loop turn end in one pass.
 */
#include "conversation/assistant/CodeCopyButtons.h"

#include "conversation/assistant/AssistantCodeBlockStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarnwick {

CodeCopyButtons::CodeCopyButtons(QTextEdit& view, const std::vector<RenderedCodeBlock>& blocks)
    : m_view(view),
      m_blocks(blocks)
{
    // Placing the buttons asks the layout for frame positions, which lays out the whole document:
    // once per event-loop turn, never once per inserted piece.
    m_place.setSingleShot(true);
    m_place.setInterval(0);
    connect(&m_place, &QTimer::timeout, this, &CodeCopyButtons::place);
    connect(view.document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, &m_place,
        qOverload<>(&QTimer::start));
}

void CodeCopyButtons::sync(const QFont& body, std::size_t firstChanged)
{
    // The lower index wins, so a waiting request is kept: with 3 pending and 5 passed in, placing
    // still begins at 3.
    m_firstUnplaced = std::min(m_firstUnplaced, firstChanged);
    // Surplus buttons go from the back, so the others keep the index their click handler captured.
    while (m_buttons.size() > m_blocks.size()) {
        delete m_buttons.back();
        m_buttons.pop_back();
    }
    if (body != m_body) {
        for (QToolButton* button : m_buttons)
            button->setFont(AssistantCodeBlockStyle::captionFont(body));
        m_body = body;
        // The font decides both the header's rectangle and the button's size, so every position is
        // stale.
        m_firstUnplaced = 0;
    }
    while (m_buttons.size() < m_blocks.size()) {
        QToolButton* button = AssistantCodeBlockStyle::makeCopyButton(body, m_view.palette(), m_view.viewport());
        const std::size_t index = m_buttons.size();
        connect(button, &QToolButton::clicked, this, [this, index] { copy(index); });
        button->show();
        m_buttons.push_back(button);
    }
    m_place.start();
}

void CodeCopyButtons::placeAll()
{
    m_firstUnplaced = 0;
    place();
}

void CodeCopyButtons::clear()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // Buttons made by the next sync are all new, so all are placed, whatever index it names.
    m_firstUnplaced = 0;
}

qreal CodeCopyButtons::buttonWidth(std::size_t index) const
{
    return index < m_buttons.size() ? m_buttons[index]->sizeHint().width() : 0;
}

void CodeCopyButtons::place()
{
    const QAbstractTextDocumentLayout* layout = m_view.document()->documentLayout();
    // Frame rectangles are in document coordinates; taking off the scroll position gives viewport
    // coordinates, where the buttons live.
    const QPointF offset(-m_view.horizontalScrollBar()->value(), -m_view.verticalScrollBar()->value());
    // Frames before the first one laid in again have not moved.
    const std::size_t first = std::exchange(m_firstUnplaced, m_blocks.size());
    // The block list belongs to the owner and may differ in length from the buttons until the next
    // sync.
    for (std::size_t i = first; i < m_buttons.size() && i < m_blocks.size(); ++i) {
        const RenderedCodeBlock& block = m_blocks[i];
        const QRectF box = AssistantCodeBlockStyle::boxRect(layout->frameBoundingRect(block.frame), block.leftIndent)
                               .translated(offset);
        const QRectF header = AssistantCodeBlockStyle::headerRect(box, m_body);
        QToolButton* button = m_buttons[i];
        const QSize size = button->sizeHint();
        // Right-aligned in the header: a right edge at 300.6 and a width of 40 give x = 260.
        button->setGeometry(static_cast<int>(header.right()) - size.width(),
            static_cast<int>(std::lround(header.center().y() - size.height() / 2.0)), size.width(), size.height());
    }
}

void CodeCopyButtons::copy(std::size_t index) const
{
    if (index < m_blocks.size())
        QGuiApplication::clipboard()->setMimeData(AssistantCodeBlockStyle::copiedCode(m_blocks[index].code).release());
}

} // namespace tarnwick
