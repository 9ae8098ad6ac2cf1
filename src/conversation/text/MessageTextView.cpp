/*
 * A read-only text view that reports its own size to the layout, so that the transcript scrolls
 * instead of the message. Width and height are measured on clones of the document and cached; a
 * change of text or font drops both values and asks for a new layout. Keys are mapped to standard
 * editing commands first: copy and select all are carried out here, and the other commands are
 * left to the parent widgets.
 */
#include "conversation/text/MessageTextView.h"

#include "conversation/keys/StandardTextEditingCommand.h"

#include <QKeyEvent>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace tarnwick {

namespace {

// The lower bound of 1 keeps an empty text from producing a zero size.
int roundedUp(qreal length)
{
    return std::max(1, static_cast<int>(std::ceil(length)));
}

// Copy and select all are the only editing commands a read-only view carries out.
bool isReadOnlyCommand(StandardTextEditingCommand command)
{
    return command == StandardTextEditingCommand::copy || command == StandardTextEditingCommand::selectAll;
}

} // namespace

MessageTextView::MessageTextView(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    document()->setUndoRedoEnabled(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    resize(240, 1);
    connect(document(), &QTextDocument::contentsChanged, this, &MessageTextView::invalidateMeasurements);
}

void MessageTextView::setText(const QString& text)
{
    setPlainText(text);
}

int MessageTextView::naturalWidth() const
{
    if (!m_naturalWidth) {
        // Measured on a clone because a new text width would rewrap the visible document. A width
        // of -1 turns wrapping off, so idealWidth() is that of the widest line.
        const std::unique_ptr<QTextDocument> measured(document()->clone());
        measured->setTextWidth(-1);
        m_naturalWidth = roundedUp(measured->idealWidth());
    }
    return *m_naturalWidth;
}

int MessageTextView::fittingHeight(qreal width) const
{
    // Reuse does not move the stored width, so small steps cannot add up: after measuring at 300,
    // 300.4 reuses the height but 300.8 measures again.
    if (!m_measurement || std::abs(m_measurement->width - width) > 0.5) {
        const std::unique_ptr<QTextDocument> measured(document()->clone());
        measured->setTextWidth(std::max<qreal>(1, width));
        m_measurement = Measurement {width, roundedUp(measured->size().height())};
    }
    return m_measurement->height;
}

QSize MessageTextView::sizeHint() const
{
    const int natural = naturalWidth();
    // At a width of 1 or less the text would wrap into a column of single characters and ask for a
    // huge height, so the natural width stands in.
    return QSize(natural, fittingHeight(width() > 1 ? width() : natural));
}

QSize MessageTextView::minimumSizeHint() const
{
    return QSize(1, 1);
}

int MessageTextView::heightForWidth(int width) const
{
    return fittingHeight(width);
}

bool MessageTextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto command = TarnwickKeyCommands::standardTextEditingCommand(*static_cast<QKeyEvent*>(event));
        // Claimed from window shortcuts so that the key arrives in keyPressEvent(); other commands
        // stay available to the window.
        if (command && isReadOnlyCommand(*command)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FontChange)
        invalidateMeasurements();
    return QTextEdit::event(event);
}

void MessageTextView::keyPressEvent(QKeyEvent* event)
{
    const auto command = TarnwickKeyCommands::standardTextEditingCommand(*event);
    if (!command) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // Ignoring a command that is not allowed, or that could not be performed, passes the key to
    // the parent instead of swallowing it.
    if (isReadOnlyCommand(*command) && TarnwickKeyCommands::perform(*command, *this))
        event->accept();
    else
        event->ignore();
}

// A new layout is requested only when the cached height belongs to another width; asking on every
// resize would cause needless layout passes.
void MessageTextView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // The height follows the width.
    if (m_measurement && std::abs(m_measurement->width - width()) > 0.5)
        updateGeometry();
}

void MessageTextView::invalidateMeasurements()
{
    m_naturalWidth.reset();
    m_measurement.reset();
    updateGeometry();
}

} // namespace tarnwick
