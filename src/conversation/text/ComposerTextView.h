#pragma once

#include "conversation/chrome/ChromeColour.h"
#include "conversation/chrome/ConversationChrome.h"
#include "conversation/drop/AttachmentDropTarget.h"

#include <QTextEdit>

#include <functional>

namespace tarnwick {

// The composer's editable text: plain text only. Return submits, Shift+Return inserts a line
// break, Return or Escape while an input method composes only end the composition; Up, Down,
// Return and Escape drive the quick-action picker through the callbacks first. Pasted files or an
// image are offered to the import before any text; dropped files too, and nothing else drops here.
// An empty composer shows its placeholder on one line in the palette's placeholder colour; one that
// is too wide ends after its last whole word that fits, with an ellipsis.
class ComposerTextView final : public AttachmentDropWidget<QTextEdit> {
    Q_OBJECT

public:
    // Above and below the text, inside the view.
    static constexpr int verticalInset = 6;

    explicit ComposerTextView(QWidget* parent = nullptr);

    // Every callback is optional; an absent one counts as not handled.
    std::function<void()> onSubmit;
    // Escape the picker did not use; without it Escape goes on to the parent widgets.
    std::function<void()> onCancel;
    // After every change the user made to the text.
    std::function<void()> onTextDidChange;
    // Moves the picker highlight by the delta; true when the picker used the key.
    std::function<bool(int delta)> onMoveQuickActionSelection;
    std::function<bool()> onConfirmQuickActionSelection;
    // Closes the picker or clears the chosen quick action; true when there was one to close.
    std::function<bool()> onDismissQuickActionPicker;
    AttachmentHandler onPasteAttachments;

    // The system font at `pixelSize`, the text and placeholder colours resolved from the palette
    // (again at every theme change).
    void applyTextAppearance(qreal pixelSize, ChromeColour textColour = ConversationChrome::composerTextColor,
        ChromeColour placeholderTextColour = ConversationChrome::composerPlaceholderTextColor);

    // Shown while the composer is empty and no input method composes.
    void setPlaceholder(const QString& placeholder);
    QString placeholder() const { return m_placeholder; }
    // The placeholder as it is drawn at the current width.
    QString displayedPlaceholder() const;

    // Replaces the text as plain text; a programmatic change, so onTextDidChange is not called.
    void setText(const QString& text);

    // Whether an input method is composing text that it has not committed yet.
    bool hasMarkedText() const;

    // The height the text needs at `width` pixels, insets included, rounded up to whole pixels.
    int fittingHeight(qreal width) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void commitMarkedText();
    void discardMarkedText();
    void textDidChange();

    QString m_text;
    QString m_placeholder;
};

} // namespace tarnwick
