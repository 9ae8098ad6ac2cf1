/*
 * A plain text editor that decides Return, Escape and the plain Up and Down keys before QTextEdit
 * sees them. event() claims those keys from window shortcuts, and keyPressEvent() then tries their
 * uses in a fixed order: a running composition, the quick-action callbacks, then submit, cancel or
 * normal editing. m_text holds the last known text, which lets textDidChange() tell an edit from a
 * programmatic change or a mere format change. Pasted data is offered to the attachment handler
 * before QTextEdit inserts it.
 */
#include "conversation/text/ComposerTextView.h"

#include "conversation/chrome/ChromePalette.h"
#include "conversation/drop/AttachmentDragDrop.h"
#include "support/RunCallback.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace tarnwick {

namespace {

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Arrows on the keypad carry KeypadModifier, which would make a comparison with NoModifier fail.
Qt::KeyboardModifiers withoutKeypad(Qt::KeyboardModifiers modifiers)
{
    return modifiers & ~Qt::KeypadModifier;
}

// Keys whose rules here come before any shortcut of the window.
bool ownsKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_Escape || isReturn(key))
        return true;
    return (key == Qt::Key_Up || key == Qt::Key_Down) && withoutKeypad(event.modifiers()) == Qt::NoModifier;
}

bool endsAtSeparator(const QString& text)
{
    return !text.isEmpty() && (text.back().isSpace() || text.back() == u'\u00b7');
}

// The text on one line of `width`: whole, else its longest start that ends after a whole word, with
// an ellipsis, else cut anywhere. A hint should not end in half a word.
QString elidedAtWord(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("\u2026");
    // Tries the spaces from the last one backwards. In "Ask · anything" the last space leaves "Ask
    // ·", which is trimmed to "Ask" before the ellipsis is added. Stopping at 0 also keeps end - 1
    // from becoming -1, which lastIndexOf reads as "from the end" and which would restart the
    // search.
    for (qsizetype end = text.lastIndexOf(u' '); end > 0; end = text.lastIndexOf(u' ', end - 1)) {
        QString head = text.left(end);
        while (endsAtSeparator(head))
            head.chop(1);
        if (!head.isEmpty() && metrics.horizontalAdvance(head + ellipsis) <= width)
            return head + ellipsis;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

} // namespace

ComposerTextView::ComposerTextView(QWidget* parent) : AttachmentDropWidget(parent)
{
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    // These insets lie outside the document, so its height does not include them and
    // fittingHeight() has to add them.
    setViewportMargins(0, verticalInset, 0, verticalInset);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resize(240, 28);
    // The margin is a format change of the document, which would be the first step to undo.
    document()->clearUndoRedoStacks();
    connect(this, &QTextEdit::textChanged, this, &ComposerTextView::textDidChange);
}

void ComposerTextView::applyTextAppearance(qreal pixelSize, ChromeColour textColour, ChromeColour placeholderTextColour)
{
    QFont font = this->font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    setFont(font);
    bindPaletteRole(*this, QPalette::Text, textColour);
    bindPaletteRole(*this, QPalette::PlaceholderText, placeholderTextColour);
    viewport()->update();
}

void ComposerTextView::setPlaceholder(const QString& placeholder)
{
    m_placeholder = placeholder;
    viewport()->update();
}

void ComposerTextView::setText(const QString& text)
{
    // Stored before the document changes: setPlainText emits textChanged at once, and
    // textDidChange() must find the new text already here or it would report this change as the
    // user's.
    m_text = text;
    setPlainText(text);
}

// Composed text lives in the layout of the cursor's block, not in the document, so toPlainText()
// and isEmpty() do not see it.
bool ComposerTextView::hasMarkedText() const
{
    const QTextLayout* layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

int ComposerTextView::fittingHeight(qreal width) const
{
    qreal height = 0;
    // The live document is already laid out at this width, so its height can be read directly. Any
    // other width is measured on a clone, because setting it on the live document would rewrap the
    // text on screen.
    if (std::abs(document()->textWidth() - width) < 0.5) {
        height = document()->size().height();
    } else {
        const std::unique_ptr<QTextDocument> measured(document()->clone());
        measured->setTextWidth(width);
        height = measured->size().height();
    }
    return static_cast<int>(std::ceil(height)) + 2 * verticalInset;
}

bool ComposerTextView::event(QEvent* event)
{
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // triggering a shortcut, so it reaches keyPressEvent().
    if (event->type() == QEvent::ShortcutOverride && ownsKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

void ComposerTextView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = withoutKeypad(event->modifiers());
    // Each callback may end the surface: nothing of this view is touched after one ran.
    if (key == Qt::Key_Escape) {
        event->accept();
        if (hasMarkedText()) {
            discardMarkedText();
            return;
        }
        if (runCallback(onDismissQuickActionPicker))
            return;
        // Tested before the call because onCancel returns nothing: only its absence sends Escape
        // on to the parents.
        if (onCancel) {
            runCallback(onCancel);
            return;
        }
        // Takes back the accept above, so that the event travels on to the parent widget.
        event->ignore();
        return;
    }
    if (isReturn(key)) {
        event->accept();
        if (hasMarkedText()) {
            commitMarkedText();
            return;
        }
        // Checked before the picker callback, so Shift+Return breaks the line even while the
        // picker could use Return.
        if (modifiers.testFlag(Qt::ShiftModifier)) {
            // A new paragraph, not the line separator QTextEdit would insert.
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        // A false result, or no callback at all, means the picker had no use for the key, and
        // Return submits.
        if (!runCallback(onConfirmQuickActionSelection))
            runCallback(onSubmit);
        return;
    }
    // Down passes 1 and Up -1. When the picker declines, the key falls through to QTextEdit and
    // moves the cursor.
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        if (runCallback(onMoveQuickActionSelection, key == Qt::Key_Down ? 1 : -1)) {
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void ComposerTextView::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    // The composition needs its own test: the document still counts as empty while composed text
    // is on screen, and the placeholder would be drawn over it.
    if (m_placeholder.isEmpty() || !document()->isEmpty() || hasMarkedText())
        return;
    // Where the first line of text would start.
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect line = viewport()->rect();
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, displayedPlaceholder());
}

QString ComposerTextView::displayedPlaceholder() const
{
    return elidedAtWord(QFontMetrics(font()), m_placeholder, viewport()->width());
}

void ComposerTextView::commitMarkedText()
{
    // An input method that answers at once has cleared the composed text by the next check; the
    // fallback then must not run, or the text would be inserted twice.
    QGuiApplication::inputMethod()->commit();
    if (!hasMarkedText())
        return;
    // No input method took the request: the composed text becomes text as it is shown.
    QInputMethodEvent commit;
    // The event carries no new preedit text, so the composed text is replaced by its committed
    // copy rather than shown beside it.
    commit.setCommitString(textCursor().block().layout()->preeditAreaText());
    inputMethodEvent(&commit);
}

void ComposerTextView::discardMarkedText()
{
    QGuiApplication::inputMethod()->reset();
    if (!hasMarkedText())
        return;
    // An event with neither preedit nor commit string clears the composed text and inserts
    // nothing.
    QInputMethodEvent cancel;
    inputMethodEvent(&cancel);
}

void ComposerTextView::textDidChange()
{
    const QString text = toPlainText();
    // QTextEdit also emits textChanged for format changes, which leave the text equal and must not
    // reach the callback.
    if (text == m_text)
        return;
    // Updated before the callback runs, so a setText() from inside it is not overwritten
    // afterwards.
    m_text = text;
    runCallback(onTextDidChange);
}

bool ComposerTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source
        && (AttachmentDragDrop::containsFileURLs(*source) || source->hasImage()
            || QTextEdit::canInsertFromMimeData(source));
}

void ComposerTextView::insertFromMimeData(const QMimeData* source)
{
    if (!source || isReadOnly())
        return;
    if (onPasteAttachments) {
        // The copy lives only until this block ends, so a handler that works on later must keep
        // its own data. When it returns false, the original source is pasted below.
        const std::unique_ptr<QMimeData> pasted = AttachmentDragDrop::snapshot(*source);
        if (runCallback(onPasteAttachments, *pasted))
            return;
    }
    QTextEdit::insertFromMimeData(source);
}

} // namespace tarnwick
