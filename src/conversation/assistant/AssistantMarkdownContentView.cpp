#include "conversation/assistant/AssistantMarkdownContentView.h"

#include "conversation/assistant/AssistantCodeBlockStyle.h"
#include "conversation/icons/ConversationSymbol.h"
#include "markdown/document/HeadingRules.h"
#include "markdown/document/ImageLoadLink.h"
#include "markdown/document/LinkTarget.h"
#include "markdown/document/MarkdownDocumentProperties.h"
#include "markdown/document/MarkdownStyle.h"
#include "markdown/document/QuoteBars.h"
#include "markdown/document/ShownText.h"
#include "markdown/source/AssistantMarkdownView.h"
#include "support/FollowText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontDatabase>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarnwick {

namespace {

QFont fontOfSize(QFont font, qreal size)
{
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return font;
}

} // namespace

AssistantMarkdownContentView::AssistantMarkdownContentView(const MarkdownServices& services, QWidget* parent)
    : QTextBrowser(parent),
      m_resources(services),
      m_renderer(*document(), m_resources),
      m_shownText(*document()),
      m_copyButtons(*this, m_renderer.codeBlocks())
{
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
    // The text stays where it is when the view grows with it: only the new part is painted.
    setAttribute(Qt::WA_StaticContents);
    viewport()->setAttribute(Qt::WA_StaticContents);
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, &AssistantMarkdownContentView::openLink);
    // Qt 6.4's layout reports a change as reaching from the document's first frame to its end, so
    // one streamed line would paint every visible code block and table again: the view repaints
    // from where the rendering began to change instead.
    disconnect(document()->documentLayout(), &QAbstractTextDocumentLayout::update, nullptr, nullptr);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::update, this,
        &AssistantMarkdownContentView::repaintLaidOut);
    m_rerender.setSingleShot(true);
    m_rerender.setInterval(0);
    connect(&m_resources, &ServiceResources::changed, &m_rerender, qOverload<>(&QTimer::start));
    connect(&m_rerender, &QTimer::timeout, this,
        [this] { renderKeepingSelection([this] { return m_renderer.renderAwaitingResources(); }); });
    // Long code is coloured as its highlighting arrives; nothing else is laid in again for it.
    m_colourAdvanced.setSingleShot(true);
    m_colourAdvanced.setInterval(0);
    connect(&m_resources, &ServiceResources::highlightingAdvanced, &m_colourAdvanced, qOverload<>(&QTimer::start));
    connect(&m_colourAdvanced, &QTimer::timeout, this,
        [this] { renderKeepingSelection([this] { return m_renderer.colourAdvancedHighlighting(); }); });
    // What one turn could not lay in follows a turn later, so that input and painting go on between.
    m_renderMore.setSingleShot(true);
    m_renderMore.setInterval(0);
    connect(&m_renderMore, &QTimer::timeout, this, &AssistantMarkdownContentView::renderMore);
}

bool AssistantMarkdownContentView::update(const QString& rawText, qreal fontSize)
{
    const bool sizeChanged = std::abs(fontSize - m_fontSize) > 0.01;
    const bool textChanged = keepText(rawText);
    const bool unchanged = m_built && !textChanged && !sizeChanged;
    m_fontSize = fontSize;
    if (!unchanged) {
        afterRendering(rendered([&] { return m_renderer.show(m_rawText, currentStyle()); }));
        m_built = true;
        m_renderingChanged = true;
    }
    updateGeometry();
    return updateFittingHeightIfNeeded();
}

bool AssistantMarkdownContentView::keepText(const QString& rawText)
{
    // A growing answer is followed in a copy of its own, so that the conversation appends to its
    // text in place; a complete one no longer grows, and holding its string lets the next comparison
    // end at once.
    if (!m_renderer.isComplete())
        return followText(m_rawText, rawText);
    const bool changed = rawText != m_rawText;
    m_rawText = rawText;
    return changed;
}

void AssistantMarkdownContentView::setAnswerComplete(bool complete)
{
    if (complete == m_renderer.isComplete())
        return;
    renderKeepingSelection([this, complete] { return m_renderer.setComplete(complete); });
    updateAccessibleName();
}

bool AssistantMarkdownContentView::anyOnScreen()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::ranges::any_of(windows, [](const QWidget* window) {
        return window->isVisible() && window->findChild<AssistantMarkdownContentView*>() != nullptr;
    });
}

qreal AssistantMarkdownContentView::styleWidth(int width)
{
    return width > 1 ? width : 0;
}

MarkdownStyle AssistantMarkdownContentView::currentStyle() const
{
    QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code.setStyleHint(QFont::TypeWriter);
    return MarkdownStyle {
        fontOfSize(font(), m_fontSize),
        fontOfSize(code, m_fontSize * 0.85),
        palette(),
        // Until a layout or the owner sizes the view, its width is Qt's stand-in, not one to fit to.
        styleWidth(testAttribute(Qt::WA_Resized) ? width() : 0),
        [](qreal size, const QColor& tint, qreal pixelRatio) {
            return symbolPixmap(ConversationSymbol::photo, size, tint, pixelRatio);
        },
    };
}

void AssistantMarkdownContentView::renderKeepingSelection(const std::function<RenderingChange()>& render)
{
    // Plain positions: a cursor would follow the removal of the old text.
    const bool hadSelection = textCursor().hasSelection();
    const int anchor = textCursor().anchor();
    const int position = textCursor().position();
    const RenderingChange change = rendered(render);
    // Nothing laid in again (no open block to show otherwise, nothing awaited): nothing to restore
    // or measure.
    if (!change.firstPosition)
        return;
    if (hadSelection) {
        // A re-render of the same answer keeps what the reader selected.
        const int last = document()->characterCount() - 1;
        QTextCursor selection(document());
        selection.setPosition(std::min(anchor, last));
        selection.setPosition(std::min(position, last), QTextCursor::KeepAnchor);
        setTextCursor(selection);
    }
    // What arrived shows in the text a screen reader hears; colours of code do not.
    if (change.textChanged)
        m_accessibleNameState = {};
    afterRendering(change);
    m_renderingChanged = true;
    updateFittingHeightIfNeeded();
}

void AssistantMarkdownContentView::renderMore()
{
    afterRendering(rendered([this] { return m_renderer.renderMore(); }));
    m_renderingChanged = true;
    updateFittingHeightIfNeeded();
}

RenderingChange AssistantMarkdownContentView::rendered(const std::function<RenderingChange()>& render)
{
    // The layout reports the change while it is being made, before the renderer says where it
    // began: what it reports is repainted once that is known.
    m_holdsRepaints = true;
    const RenderingChange change = render();
    m_holdsRepaints = false;
    std::optional<int> changedFrom = m_changedFrom;
    if (change.firstPosition)
        changedFrom = std::min(changedFrom.value_or(*change.firstPosition), *change.firstPosition);
    if (const QRectF held = std::exchange(m_heldRepaint, {}); !held.isNull())
        repaintFrom(held, changedFrom);
    return change;
}

void AssistantMarkdownContentView::afterRendering(const RenderingChange& change)
{
    if (change.firstPosition)
        m_changedFrom = change.firstPosition;
    m_copyButtons.sync(fontOfSize(font(), m_fontSize), change.firstCodeBlock);
    if (m_renderer.hasMoreToRender())
        m_renderMore.start();
    updateAccessibleName();
}

void AssistantMarkdownContentView::updateAccessibleName()
{
    // A screen reader hears the text as shown. Not on every streamed piece: when a block has
    // ended, when everything is laid in and when the answer is complete.
    const AccessibleNameState state {
        m_renderer.segmentCount(), m_renderer.laysInMore(), m_renderer.isComplete(), m_fontSize};
    if (state == m_accessibleNameState && !accessibleName().isEmpty())
        return;
    m_accessibleNameState = state;
    setAccessibleName(m_shownText.text());
}

bool AssistantMarkdownContentView::updateFittingHeightIfNeeded()
{
    if (!m_built)
        return false;
    qreal width = this->width();
    if (width <= 1) {
        const QWidget* parent = parentWidget();
        if (!parent || parent->width() <= 0)
            return false;
        width = parent->width();
        if (width <= 1)
            return false;
    }
    if (!m_renderingChanged && !needsMeasuring(m_lastMeasured, width, m_fontSize))
        return false;
    m_renderingChanged = false;
    // Setting the width lays out the whole document again, even when it is the same. One pass
    // measures: the document is laid out at that width at once and nothing else moves it.
    if (document()->textWidth() != width)
        document()->setTextWidth(width);
    const qreal height = appliedHeight(document()->documentLayout()->documentSize().height());
    if (std::abs(width - m_lastMeasured.width) <= 0.5 && std::abs(height - m_lastMeasured.height) <= 0.5) {
        m_lastMeasured.fontSize = m_fontSize;
        return false;
    }
    m_lastMeasured = MeasuredValues {width, height, m_fontSize};
    setFixedHeight(static_cast<int>(height));
    updateGeometry();
    if (QWidget* parent = parentWidget())
        parent->updateGeometry();
    return true;
}

QSize AssistantMarkdownContentView::sizeHint() const
{
    return QSize(-1, static_cast<int>(m_lastMeasured.height));
}

QSize AssistantMarkdownContentView::minimumSizeHint() const
{
    return QSize(0, static_cast<int>(m_lastMeasured.height));
}

void AssistantMarkdownContentView::openLink(const QUrl& url)
{
    if (const std::optional<QUrl> image = imageToLoad(url)) {
        m_resources.loadImage(*image);
        // The placeholder waits for no resource, so nothing else lays it in again; not while the
        // click that asked is still being handled.
        QMetaObject::invokeMethod(
            this, [this] { renderKeepingSelection([this] { return m_renderer.renderAll(currentStyle()); }); },
            Qt::QueuedConnection);
        return;
    }
    if (AssistantMarkdownView::canOpenMarkdownURL(url) && m_resources.services().openURL)
        m_resources.services().openURL(openedLinkURL(url));
}

bool AssistantMarkdownContentView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTextBrowser::viewportEvent(event);
    // The format under the pointer itself: the text cursor's would be the one before it.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPointF point = QPointF(help->pos()) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QString tip = document()->documentLayout()->formatAt(point).toCharFormat().toolTip();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport());
    return true;
}

QVariant AssistantMarkdownContentView::loadResource(int, const QUrl&)
{
    // Everything the answer shows is put into the document; nothing is read from elsewhere.
    return {};
}

QMimeData* AssistantMarkdownContentView::createMimeDataFromSelection() const
{
    QMimeData* mime = QTextBrowser::createMimeDataFromSelection();
    // Qt 6.4's data fills in its formats when first read, its plain text over ours: read it first.
    mime->html();
    const QTextCursor selection = textCursor();
    mime->setText(shownText(*document(), selection.selectionStart(), selection.selectionEnd()));
    return mime;
}

void AssistantMarkdownContentView::repaintLaidOut(QRectF area)
{
    if (m_holdsRepaints)
        m_heldRepaint |= area;
    else
        repaintFrom(area, m_changedFrom);
}

void AssistantMarkdownContentView::repaintFrom(QRectF area, std::optional<int> changedFrom)
{
    if (changedFrom) {
        const QTextBlock block = document()->findBlock(std::min(*changedFrom, document()->characterCount() - 1));
        area.setTop(std::max(area.top(), document()->documentLayout()->blockBoundingRect(block).top()));
    }
    area.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QRect visible = area.intersected(QRectF(viewport()->rect())).toAlignedRect();
    if (!visible.isEmpty())
        viewport()->update(visible);
}

void AssistantMarkdownContentView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        const QAbstractTextDocumentLayout* layout = document()->documentLayout();
        const QFont body = fontOfSize(font(), m_fontSize);
        const std::vector<RenderedCodeBlock>& blocks = m_renderer.codeBlocks();
        const QRectF dirty
            = QRectF(event->rect()).translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const RenderedCodeBlock& block = blocks[i];
            const QRectF box
                = AssistantCodeBlockStyle::boxRect(layout->frameBoundingRect(block.frame), block.leftIndent);
            if (!box.intersects(dirty))
                continue;
            AssistantCodeBlockStyle::paintBox(painter, AssistantCodeBlockStyle::paintedPart(box, dirty), palette());
            AssistantCodeBlockStyle::paintHeader(painter, AssistantCodeBlockStyle::headerRect(box, body),
                block.languageLabel, body, palette(), m_copyButtons.buttonWidth(i));
        }
        const QColor lines = palette().color(QPalette::Mid);
        const qreal em = std::max<qreal>(1, m_fontSize);
        // Both look for the first block in the area, which costs a walk through every table cell.
        if (m_renderer.showsRuledHeadings())
            paintHeadingRules(painter, *document(), dirty, em, lines);
        if (m_renderer.showsQuotes())
            paintQuoteBars(painter, *document(), dirty, 0.25 * em, lines);
    }
    QTextBrowser::paintEvent(event);
}

void AssistantMarkdownContentView::resizeEvent(QResizeEvent* event)
{
    // A new height only follows the text; a new width lays everything out again.
    const bool newWidth = event->size().width() != event->oldSize().width();
    if (newWidth) {
        m_changedFrom.reset();
        m_renderer.setWidth(styleWidth(event->size().width()));
    }
    QTextBrowser::resizeEvent(event);
    updateFittingHeightIfNeeded();
    if (newWidth) {
        viewport()->update();
        m_copyButtons.placeAll();
    }
}

void AssistantMarkdownContentView::changeEvent(QEvent* event)
{
    QTextBrowser::changeEvent(event);
    if (m_built && (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)) {
        m_copyButtons.clear();
        renderKeepingSelection([this] { return m_renderer.renderAll(currentStyle()); });
    }
}

} // namespace tarnwick
