#pragma once

#include "conversation/composer/ComposerHeights.h"

#include <QWidget>

namespace tarnwick {

class ComposerTextView;
class ConversationComposerChromeView;
class FirstMouseButton;
class QuickActionChipView;

// The input area at the bottom of a conversation surface: a rounded chrome holding the chosen quick
// action's chip above one row of the text, the model picker button and the send button. Its owner
// fills in the texts, symbols and states and decides the heights.
class ConversationComposerView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int horizontalInset = 12;
    static constexpr int bottomInset = 12;
    static constexpr int contentLeadingInset = 12;
    static constexpr int contentTrailingInset = 10;
    static constexpr int contentVerticalInset = 8;
    static constexpr int rowSpacing = 8;
    static constexpr int modelPickerSize = 28;
    static constexpr int sendButtonSize = 32;
    // The send symbol fills its button (a symbol's square is 1.6 times its point size).
    static constexpr qreal sendSymbolPointSize = sendButtonSize / 1.6;
    // The text is never measured narrower than this, also before the first layout.
    static constexpr int minimumMeasuringWidth = 200;

    explicit ConversationComposerView(QWidget* parent = nullptr);

    ConversationComposerChromeView& chrome() const { return *m_chrome; }
    QuickActionChipView& chip() const { return *m_chip; }
    ComposerTextView& textView() const { return *m_textView; }
    FirstMouseButton& modelPickerButton() const { return *m_modelPickerButton; }
    FirstMouseButton& sendButton() const { return *m_sendButton; }

    // The height the text needs with its insets at its current width (at least 200), rounded up.
    int textContentHeight() const;
    ComposerHeights heights() const { return m_heights; }
    // Sizes the text and the chrome; false when neither moved.
    bool setHeights(const ComposerHeights& heights);

private:
    ConversationComposerChromeView* m_chrome;
    QuickActionChipView* m_chip;
    ComposerTextView* m_textView;
    FirstMouseButton* m_modelPickerButton;
    FirstMouseButton* m_sendButton;
    ComposerHeights m_heights;
};

} // namespace tarnwick
