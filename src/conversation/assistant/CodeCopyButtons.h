#pragma once

#include "markdown/document/MarkdownRun.h"

#include <QFont>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <vector>

class QTextEdit;
class QToolButton;

namespace tarnwick {

// The "Copy" button of each code block of an answer, on the view's viewport: made as blocks
// arrive, dropped as they go, placed in their block's header, and copying the block's code.
class CodeCopyButtons final : public QObject {
    Q_OBJECT

public:
    // `blocks` are the code blocks `view` shows; both outlive this object.
    CodeCopyButtons(QTextEdit& view, const std::vector<RenderedCodeBlock>& blocks);

    // One button per block, in `body`'s caption font; the blocks from `firstChanged` on moved or
    // are new, and are placed again on the next event-loop turn.
    void sync(const QFont& body, std::size_t firstChanged);
    // Places every button now: the blocks moved (a new width).
    void placeAll();
    // Drops every button: their icons are tinted once, so a new palette needs new ones.
    void clear();

    const std::vector<QToolButton*>& buttons() const { return m_buttons; }
    // The width the header keeps clear for the button of block `index`.
    qreal buttonWidth(std::size_t index) const;

private:
    void place();
    void copy(std::size_t index) const;

    QTextEdit& m_view;
    const std::vector<RenderedCodeBlock>& m_blocks;
    std::vector<QToolButton*> m_buttons;
    QFont m_body;
    std::size_t m_firstUnplaced = 0;
    QTimer m_place;
};

} // namespace tarnwick
