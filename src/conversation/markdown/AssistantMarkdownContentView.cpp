/*
 * Shows Markdown as a text document that grows to its full height instead of scrolling. update()
 * cuts the text into segments, keeps the leading ones that did not change and has renderFrom()
 * replace the rest, which keeps a growing answer cheap. The segments, the flat list of code blocks
 * and the copy buttons describe the same document and have to change together. Zero-interval
 * timers gather button placement and re-rendering for late resources into one run per event-loop
 * turn. After a rendering or a resize the height is measured again and fixed on the widget.
 */
#include "conversation/markdown/AssistantMarkdownContentView.h"

#include "conversation/markdown/AssistantCodeBlockStyle.h"
#include "conversation/markdown/AssistantMarkdownView.h"
#include "conversation/markdown/MarkdownDocumentProperties.h"
#include "conversation/markdown/MarkdownSegments.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace tarnwick {

namespace {

QFont fontOfSize(QFont font, qreal size)
{
    // Qt accepts only pixel sizes above zero, hence the minimum. Code at 0.85 of a 15 pixel body
    // is 12.75, so 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return font;
}

} // namespace

AssistantMarkdownContentView::AssistantMarkdownContentView(const MarkdownServices& services, QWidget* parent)
    : QTextBrowser(parent),
      m_resources(services)
{
    // With this off, a click only emits anchorClicked. Otherwise the browser would try to navigate
    // and replace the answer with the link's target.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(m_lastMeasured.height));
    // The document is rewritten by code again and again, and an undo history would keep the
    // removed text in memory.
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, &AssistantMarkdownContentView::openLink);
    // Placing the buttons asks the layout for frame positions, which lays out the whole document:
    // once per event-loop turn, never once per inserted piece.
    m_placeButtons.setSingleShot(true);
    // Starting a running timer restarts it, so several size changes within one turn lead to a
    // single placement.
    m_placeButtons.setInterval(0);
    connect(&m_placeButtons, &QTimer::timeout, this, &AssistantMarkdownContentView::placeCopyButtons);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, &m_placeButtons,
        qOverload<>(&QTimer::start));
    m_rerender.setSingleShot(true);
    m_rerender.setInterval(0);
    // Several resources arriving together cause one re-render, not one each.
    connect(&m_resources, &ServiceResources::changed, &m_rerender, qOverload<>(&QTimer::start));
    connect(&m_rerender, &QTimer::timeout, this, &AssistantMarkdownContentView::rerenderAwaitingResources);
}

bool AssistantMarkdownContentView::update(const QString& rawText, qreal fontSize)
{
    // The tolerance keeps rounding noise in the size from forcing a full re-render.
    const bool sizeChanged = std::abs(fontSize - m_fontSize) > 0.01;
    const bool unchanged = m_built && rawText == m_rawText && !sizeChanged;
    m_rawText = rawText;
    m_fontSize = fontSize;
    if (!unchanged) {
        AssistantMarkdownView::Preprocessed preprocessed = AssistantMarkdownView::preprocessed(rawText);
        m_renderedMarkdown = std::move(preprocessed.markdown);
        // Stored for renderFrom(), which also runs later without new text and must draw the last
        // block the same way.
        m_endsInOpenBlock = preprocessed.endsInOpenBlock;
        setAccessibleName(m_renderedMarkdown);
        const QStringList segments = markdownSegments(m_renderedMarkdown);
        std::size_t first = 0;
        // A new font size changes every block; otherwise only what differs from the last text.
        while (!sizeChanged && first < m_segments.size() && first < static_cast<std::size_t>(segments.size())
            && m_segments[first].source == segments[static_cast<qsizetype>(first)] && !m_segments[first].showsOpenBlock)
            ++first;
        // If only the third of three segments grew, first is 2 and the first two stay untouched. A
        // segment drawn as open is redone even with equal source, since it may have been closed
        // since. When the new text is a shorter run of the same segments, this only removes the
        // surplus.
        renderFrom(first, segments);
        m_built = true;
    }
    updateGeometry();
    // Runs for unchanged text too, as the available width may differ from the last measurement.
    // True means that a new size was applied.
    return updateFittingHeightIfNeeded();
}

MarkdownStyle AssistantMarkdownContentView::currentStyle() const
{
    QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code.setStyleHint(QFont::TypeWriter);
    // A width of 1 or less counts as not laid out yet and is passed on as 0;
    // updateFittingHeightIfNeeded() uses the same threshold.
    return MarkdownStyle {
        fontOfSize(font(), m_fontSize),
        fontOfSize(code, m_fontSize * 0.85),
        palette(),
        static_cast<qreal>(width() > 1 ? width() : 0),
    };
}

// Replaces everything from segment first to the end of the document and leaves what precedes it
// alone. The index may equal the number of old segments, in which case text is only appended.
void AssistantMarkdownContentView::renderFrom(std::size_t first, const QStringList& segments)
{
    QTextDocument* rendered = document();
    // Frames of the dropped blocks go away with their text: forget them first, since the layout
    // reports size changes while the text is removed.
    const int removeFrom = first < m_segments.size() ? m_segments[first].start : -1;
    // Code blocks lie in one list across segments, so the number to keep is a sum: with 1, 0 and 2
    // blocks and first at 2, one is kept.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < first && i < m_segments.size(); ++i)
        kept += m_segments[i].codeBlocks;
    m_codeBlocks.resize(std::min(kept, m_codeBlocks.size()));
    // The removal position had to be read before this, because it comes from the first segment
    // dropped here.
    m_segments.resize(std::min(first, m_segments.size()));
    if (first == 0) {
        rendered->clear(); // also drops the images of the old rendering
        // Only here: a new default font lays out the whole document again.
        rendered->setDefaultFont(fontOfSize(font(), m_fontSize));
    }
    // One edit block: the layout hears of the whole change once, not of every inserted piece.
    QTextCursor edit(rendered);
    edit.beginEditBlock();
    if (first > 0 && removeFrom >= 0) {
        edit.setPosition(removeFrom);
        // The character count includes the final paragraph separator, so the last valid position
        // is one less: with 120 characters and a start of 80, positions 80 to 119 are selected.
        edit.setPosition(rendered->characterCount() - 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    }
    const MarkdownStyle style = currentStyle();
    for (qsizetype i = static_cast<qsizetype>(first); i < segments.size(); ++i) {
        // Compared again after rendering: if the number moved, this segment asked for something
        // still loading and is marked for rerenderAwaitingResources().
        const quint64 pendingBefore = m_resources.pendingLookups();
        // Taken before appending, so a later removal from here also takes whatever separator is
        // inserted ahead of the segment.
        const int start = rendered->characterCount() - 1;
        const bool open = m_endsInOpenBlock && i == segments.size() - 1;
        std::vector<RenderedCodeBlock> blocks = appendMarkdown(
            *rendered, segments[i], style, m_resources, open ? LastBlock::StillOpen : LastBlock::Closed);
        m_segments.push_back({segments[i], start, blocks.size(), m_resources.pendingLookups() != pendingBefore, open});
        // Appended in document order, which lets an index into this list stand for the same block
        // in the list of buttons.
        m_codeBlocks.insert(m_codeBlocks.end(), blocks.begin(), blocks.end());
    }
    edit.endEditBlock();
    // Needs the completed block list, as it matches the number of buttons to it.
    syncCopyButtons();
}

void AssistantMarkdownContentView::rerenderFrom(std::size_t first)
{
    // Plain positions: a cursor would follow the removal of the old text.
    const bool hadSelection = textCursor().hasSelection();
    // Anchor and position are kept separately so that a selection made backwards stays backwards.
    const int anchor = textCursor().anchor();
    const int position = textCursor().position();
    QStringList sources;
    // Copied first, because renderFrom() shortens m_segments while it still reads the sources it
    // was given.
    for (const RenderedSegment& segment : m_segments)
        sources.append(segment.source);
    renderFrom(first, sources);
    if (hadSelection) {
        // A re-render of the same answer keeps what the reader selected.
        const int last = document()->characterCount() - 1;
        QTextCursor selection(document());
        // Clamped because the new rendering can be shorter: with a last position of 49, an anchor
        // at 60 moves to 49.
        selection.setPosition(std::min(anchor, last));
        selection.setPosition(std::min(position, last), QTextCursor::KeepAnchor);
        setTextCursor(selection);
    }
    // Text and font size are as before, so the comparison with the last measurement could see no
    // difference. The flag forces a new one.
    m_renderingChanged = true;
    updateFittingHeightIfNeeded();
}

bool AssistantMarkdownContentView::awaitsResources() const
{
    return std::any_of(
        m_segments.begin(), m_segments.end(), [](const RenderedSegment& segment) { return segment.awaitsResources; });
}

void AssistantMarkdownContentView::rerenderAwaitingResources()
{
    const auto awaiting = std::find_if(
        m_segments.begin(), m_segments.end(), [](const RenderedSegment& segment) { return segment.awaitsResources; });
    // Starting at the first waiting segment covers later ones too, since everything behind it is
    // rendered again.
    if (awaiting != m_segments.end())
        rerenderFrom(static_cast<std::size_t>(awaiting - m_segments.begin()));
}

void AssistantMarkdownContentView::syncCopyButtons()
{
    // Surplus buttons go from the end, so the remaining ones keep the index they were created
    // with.
    while (m_copyButtons.size() > m_codeBlocks.size()) {
        delete m_copyButtons.back();
        m_copyButtons.pop_back();
    }
    const QFont body = fontOfSize(font(), m_fontSize);
    // Buttons survive a change of font size, so their caption font is renewed here.
    for (QToolButton* button : m_copyButtons)
        button->setFont(AssistantCodeBlockStyle::captionFont(body));
    while (m_copyButtons.size() < m_codeBlocks.size()) {
        QToolButton* button = AssistantCodeBlockStyle::makeCopyButton(body, palette(), viewport());
        const std::size_t index = m_copyButtons.size();
        // The index is captured, not the block, because the blocks are rebuilt while the button
        // lives on. The button therefore copies the current code at its place, and the check
        // covers a list that has become shorter.
        connect(button, &QToolButton::clicked, this, [this, index] {
            if (index < m_codeBlocks.size())
                QGuiApplication::clipboard()->setMimeData(
                    AssistantCodeBlockStyle::copiedCode(m_codeBlocks[index].code).release());
        });
        button->show();
        m_copyButtons.push_back(button);
    }
    m_placeButtons.start();
}

bool AssistantMarkdownContentView::updateFittingHeightIfNeeded()
{
    if (!m_built)
        return false;
    qreal width = this->width();
    // Before the first layout the widget has no useful width, so the parent's stands in. Without
    // either, measuring waits for a later call, such as the one from resizeEvent().
    if (width <= 1) {
        const QWidget* parent = parentWidget();
        if (!parent || parent->width() <= 0)
            return false;
        width = parent->width();
        if (width <= 1)
            return false;
    }
    if (!m_renderingChanged && !needsMeasuring(m_lastMeasured, width, m_rawText, m_fontSize))
        return false;
    m_renderingChanged = false;
    QTextDocument* rendered = document();
    const qreal height = appliedHeight(settledHeight([rendered, width] {
        // Setting the width lays out the whole document again, even when it is the same.
        if (rendered->textWidth() != width)
            rendered->setTextWidth(width);
        return rendered->documentLayout()->documentSize().height();
    }));
    // Differences up to half a pixel are not applied: going from 240.0 to 240.4 leaves the widget
    // alone, which keeps resizing and measuring from setting each other off. The text and font
    // size are still noted, so the next call compares against current ones.
    if (std::abs(width - m_lastMeasured.width) <= 0.5 && std::abs(height - m_lastMeasured.height) <= 0.5) {
        m_lastMeasured.rawText = m_rawText;
        m_lastMeasured.fontSize = m_fontSize;
        return false;
    }
    // Recorded before the height is set, because setFixedHeight() can deliver a resize event that
    // calls this method again. That inner call then compares against the new values.
    m_lastMeasured = MeasuredValues {width, height, m_rawText, m_fontSize};
    setFixedHeight(static_cast<int>(height));
    updateGeometry();
    if (QWidget* parent = parentWidget())
        parent->updateGeometry();
    return true;
}

QSize AssistantMarkdownContentView::sizeHint() const
{
    // A width of -1 states no preference, while the height is the last one measured.
    return QSize(-1, static_cast<int>(m_lastMeasured.height));
}

QSize AssistantMarkdownContentView::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout narrow the view freely, with lines wrapping to fit.
    return QSize(0, static_cast<int>(m_lastMeasured.height));
}

void AssistantMarkdownContentView::openLink(const QUrl& url)
{
    // A link that fails the URL check, or one clicked when no opener was supplied, does nothing.
    if (AssistantMarkdownView::canOpenMarkdownURL(url) && m_resources.services().openUrl)
        m_resources.services().openUrl(url);
}

QVariant AssistantMarkdownContentView::loadResource(int, const QUrl&)
{
    // Everything the answer shows is put into the document; nothing is read from elsewhere.
    return {};
}

QMimeData* AssistantMarkdownContentView::createMimeDataFromSelection() const
{
    // The base class supplies the rich formats; only the plain text is replaced below.
    QMimeData* mime = QTextBrowser::createMimeDataFromSelection();
    const QTextCursor selection = textCursor();
    QString plain;
    bool firstBlock = true;
    // Formulas are copied as their TeX, not as object characters.
    for (QTextBlock block = document()->findBlock(selection.selectionStart());
         block.isValid() && block.position() < selection.selectionEnd(); block = block.next()) {
        if (!firstBlock)
            plain += u'\n';
        firstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The fragment is clipped to the selection: one at 10 with length 8 and a selection
            // from 12 to 15 gives three characters from offset 2.
            const int from = std::max(fragment.position(), selection.selectionStart());
            const int to = std::min(fragment.position() + fragment.length(), selection.selectionEnd());
            if (from >= to)
                continue;
            const QVariant source = fragment.charFormat().property(MathSourceProperty);
            // A formula's source is taken whole, since offsets in the document say nothing about
            // positions within the TeX.
            plain += source.isValid() ? source.toString() : fragment.text().mid(from - fragment.position(), to - from);
        }
    }
    // U+2060 is the invisible word joiner, which would otherwise end up unseen in pasted text.
    plain.remove(QChar(0x2060));
    plain.replace(QChar::LineSeparator, u'\n');
    plain.replace(QChar::ParagraphSeparator, u'\n');
    mime->setText(plain);
    return mime;
}

void AssistantMarkdownContentView::placeCopyButtons()
{
    const QFont body = fontOfSize(font(), m_fontSize);
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    // Frame positions are in document coordinates while the buttons are children of the viewport,
    // so the scroll offset is subtracted.
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    for (std::size_t i = 0; i < m_copyButtons.size() && i < m_codeBlocks.size(); ++i) {
        const RenderedCodeBlock& block = m_codeBlocks[i];
        const QRectF box = AssistantCodeBlockStyle::boxRect(layout->frameBoundingRect(block.frame), block.leftIndent)
                               .translated(offset);
        const QRectF header = AssistantCodeBlockStyle::headerRect(box, body);
        QToolButton* button = m_copyButtons[i];
        const QSize size = button->sizeHint();
        // Right-aligned and vertically centred: with a right edge at 400 and a button 30 wide, x
        // is 370; with a centre at 20 and a height of 24, y is 8.
        button->setGeometry(static_cast<int>(header.right()) - size.width(),
            static_cast<int>(std::lround(header.center().y() - size.height() / 2.0)), size.width(), size.height());
    }
}

void AssistantMarkdownContentView::paintQuoteBars(QPainter& painter) const
{
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const qreal em = std::max<qreal>(1, m_fontSize);
    QColor bar = palette().color(QPalette::Mid);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Depth counts nested quotes, with one em of indentation per level. At 15 pixels, depth 2
        // and a left margin of 30, quoteLeft is 0 and the bars stand at 0 and 15, each 3.75 wide.
        const int depth = block.blockFormat().intProperty(QuoteDepthProperty);
        if (depth <= 0)
            continue;
        const QRectF rect = layout->blockBoundingRect(block);
        // The bars sit at the left of each quote level's indentation.
        const qreal quoteLeft = block.blockFormat().leftMargin() - depth * em;
        for (int level = 0; level < depth; ++level)
            painter.fillRect(QRectF(quoteLeft + level * em, rect.top(), 0.25 * em, rect.height()), bar);
    }
}

void AssistantMarkdownContentView::paintEvent(QPaintEvent* event)
{
    {
        // Lives in its own scope so that it is gone before the base class opens a painter on the
        // same viewport. Boxes and bars are painted first because the text has to lie on top of
        // them.
        QPainter painter(viewport());
        painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        const QAbstractTextDocumentLayout* layout = document()->documentLayout();
        const QFont body = fontOfSize(font(), m_fontSize);
        for (std::size_t i = 0; i < m_codeBlocks.size(); ++i) {
            const RenderedCodeBlock& block = m_codeBlocks[i];
            const QRectF box
                = AssistantCodeBlockStyle::boxRect(layout->frameBoundingRect(block.frame), block.leftIndent);
            AssistantCodeBlockStyle::paintBox(painter, box, palette());
            // Handed to the header painting along with the label; 0 when the block has no button
            // yet.
            const qreal buttonWidth = i < m_copyButtons.size() ? m_copyButtons[i]->sizeHint().width() : 0;
            AssistantCodeBlockStyle::paintHeader(painter, AssistantCodeBlockStyle::headerRect(box, body),
                block.languageLabel, body, palette(), buttonWidth);
        }
        paintQuoteBars(painter);
    }
    QTextBrowser::paintEvent(event);
}

void AssistantMarkdownContentView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    // A new width wraps the lines differently, so the height has to follow it.
    updateFittingHeightIfNeeded();
    // Called directly because the document's size change, which starts the timer, need not
    // accompany a resize.
    placeCopyButtons();
}

void AssistantMarkdownContentView::changeEvent(QEvent* event)
{
    QTextBrowser::changeEvent(event);
    // Before the first update() there is nothing to redraw, and these events can arrive that
    // early.
    if (m_built && (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)) {
        // The buttons' icons are tinted once: make new ones.
        qDeleteAll(m_copyButtons);
        // The list must be emptied before rendering: syncCopyButtons() would otherwise set fonts
        // on deleted buttons. Finding none, it creates the full set with the new palette.
        m_copyButtons.clear();
        rerenderFrom(0);
    }
}

} // namespace tarnwick
