// The composer: its callbacks, texts, heights, the send button and sending.

#include "chat/ChatViewModel.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/composer/ComposerTexts.h"
#include "conversation/composer/ConversationComposerView.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/PlainText.h"
#include "conversation/transcript/ConversationTranscriptView.h"
#include "conversation/view/ConversationViewController.h"

using namespace Qt::StringLiterals;

namespace tarnwick {

// Every callback holds the controller through a guarded pointer, because the widgets go on a later
// turn than the controller: a call that arrives in between finds a null pointer and does nothing.
void ConversationViewController::installComposerCallbacks(ComposerTextView& composer)
{
    const QPointer self(this);
    composer.onSubmit = [self] {
        if (self)
            self->send();
    };
    // No onCancel: an Escape that neither closes the picker nor clears the chip goes on to the
    // window, which decides what it means (the overlay hides).
    composer.onTextDidChange = [self] {
        if (self)
            self->handleComposerTextChange();
    };
    // These three answer whether the key was used here. They give false once the controller is
    // gone, and also when the picker or chip had no use for the key.
    composer.onMoveQuickActionSelection = [self](int delta) { return self && self->moveQuickActionSelection(delta); };
    composer.onConfirmQuickActionSelection = [self] { return self && self->confirmHighlightedQuickActionSelection(); };
    composer.onDismissQuickActionPicker = [self] { return self && self->dismissQuickActionUI(); };
}

// The view model gets the text first, then the picker's visibility is worked out from the text,
// and the views are drawn last because they read the state those two steps leave behind.
void ConversationViewController::handleComposerTextChange()
{
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    const QString text = widgets->composer.textView().toPlainText();
    if (text != m_viewModel->state().inputText)
        m_viewModel->setInputText(text);
    updateQuickActionTriggerFromComposerText();
    refreshQuickActionViews();
}

void ConversationViewController::updateComposerPlaceholder()
{
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    // Without a chosen action the composer asks a question. With one, the session's attachments
    // decide: if there are some, the action already has its target and the text only adds
    // instructions; if there are none, the text is the target.
    const ComposerPurpose purpose = !m_viewModel->state().selectedQuickAction ? ComposerPurpose::question
        : quickActionActsOnAttachments()                                      ? ComposerPurpose::quickActionInstructions
                                                                              : ComposerPurpose::quickActionTarget;
    const ComposerTexts texts = ComposerTexts::make(m_viewModel->currentSettings().captureHotKey, purpose);
    ComposerTextView& composer = widgets->composer.textView();
    composer.setPlaceholder(texts.placeholder);
    composer.setAccessibleName(texts.placeholderAccessibilityValue);
    composer.setAccessibleDescription(texts.shortcutHelp);
    composer.setToolTip(plainToolTip(texts.shortcutTooltip));
}

void ConversationViewController::applyComposerTextAppearance()
{
    const std::optional<Widgets> widgets = this->widgets();
    const double fontSize = m_viewModel->currentSettings().chatFontSize;
    // The remembered size starts empty, so the first call with live widgets applies one; later
    // calls with an equal size stop here. It is stored only past this check, so a call without
    // widgets does not count as applied.
    if (!widgets || m_appliedChatFontSize == fontSize)
        return;
    m_appliedChatFontSize = fontSize;
    widgets->composer.textView().applyTextAppearance(fontSize);
}

// The height follows the text, with the chip counted while an action is chosen, up to what the
// root can spare. In a root of the default height, 470, the spacing of 10 leaves 460, less the
// transcript's least height and the bottom inset.
void ConversationViewController::updateComposerHeight()
{
    if (const std::optional<Widgets> widgets = this->widgets()) {
        ConversationComposerView& composer = widgets->composer;
        // In a small window the composer leaves the transcript its least height and scrolls sooner.
        const int maximumChrome = widgets->root.height() - ConversationTranscriptView::minimumListHeight
            - contentSpacing - ConversationComposerView::bottomInset;
        const bool changed = composer.setHeights(ComposerHeights::forContent(
            composer.textContentHeight(), m_viewModel->state().selectedQuickAction.has_value(), maximumChrome));
        // A new height can leave the cursor outside the visible part of the text. Unchanged
        // heights skip this, so the user's own scroll position stays.
        if (changed)
            composer.textView().ensureCursorVisible();
    }
}

void ConversationViewController::updateSendButton()
{
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    const ChatViewState& state = m_viewModel->state();
    const bool responding = state.isResponding;
    const QString text = responding ? u"Stop response"_s : u"Send"_s;
    // Stopping needs only a session with a running answer; the busy flag is not consulted then, or
    // it could block the stop. Sending needs a session, no other work and input the view model
    // accepts.
    const bool enabled = state.session && (responding || (!state.isBusy && m_viewModel->canSendCurrentInput()));
    FirstMouseButton& button = widgets->composer.sendButton();
    button.setSymbol(responding ? ConversationSymbol::stopCircleFill : ConversationSymbol::arrowUpCircleFill,
        ConversationComposerView::sendSymbolPointSize);
    button.setToolTip(plainToolTip(text));
    button.setAccessibleName(text);
    button.setEnabled(enabled);
    // Disabled is tested first, so a responding state without a session shows the disabled tint
    // and not red.
    button.setTint(!enabled ? SemanticColour::disabledControl
            : responding    ? SemanticColour::systemRed
                            : SemanticColour::controlAccent);
}

void ConversationViewController::send()
{
    // With the picker open, the highlighted action is chosen and nothing is sent by this call.
    // Where no action matches, the confirmation gives false and the text goes on to be sent.
    if (m_viewModel->state().isQuickActionPickerVisible && confirmHighlightedQuickActionSelection())
        return;
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    ComposerTextView& composer = widgets->composer.textView();
    // The check below judges the view model's copy of the text, so that copy is first made equal
    // to what the composer shows.
    m_viewModel->setInputText(composer.toPlainText());
    // A send the view model would refuse (an answer or a capture is running, or there is nothing to
    // send) leaves the draft where the user sees it.
    if (!m_viewModel->canSendCurrentInput())
        return;
    composer.setText(QString());
    refreshQuickActionViews();
    m_viewModel->sendCurrentInput();
}

// Reads the same flag as updateSendButton, so the click does what the button's symbol shows. When
// no answer is running it takes the same path as Return.
void ConversationViewController::performComposerPrimaryAction()
{
    if (m_viewModel->state().isResponding)
        m_viewModel->perform(ChatViewActions::StopResponse {});
    else
        send();
}

} // namespace tarnwick
