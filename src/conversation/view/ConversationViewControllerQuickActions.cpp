// The quick-action picker above the composer and the chip of the chosen action.

#include "chat/ChatViewModel.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/composer/ConversationComposerView.h"
#include "conversation/quickactions/ConversationQuickActionViews.h"
#include "conversation/quickactions/QuickActionChipView.h"
#include "conversation/quickactions/SlashCommand.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/TailElidedLabel.h"
#include "conversation/view/ConversationViewController.h"

namespace tarnwick {

// Both the placeholder and the chip's text are chosen by this answer, so the two agree. Without a
// session it is false.
bool ConversationViewController::quickActionActsOnAttachments() const
{
    const std::optional<ConversationSession>& session = m_viewModel->state().session;
    return session && session->hasReferencedAttachments();
}

void ConversationViewController::updateQuickActionTriggerFromComposerText()
{
    // The picker never opens over a chosen action.
    if (m_viewModel->state().selectedQuickAction) {
        m_viewModel->hideQuickActionPicker();
        return;
    }
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    // The optional is tested and not the string in it, so an empty query still opens the picker.
    // Text that is no slash command closes an open one.
    if (const std::optional<QString> query = SlashCommand::query(widgets->composer.textView().toPlainText())) {
        m_viewModel->showQuickActionPicker(*query);
        return;
    }
    if (m_viewModel->state().isQuickActionPickerVisible)
        m_viewModel->hideQuickActionPicker();
}

// Builds the rows anew from the view model's state, so a changed query, highlight or visibility
// needs only another call. The rows are cleared before the visibility check, so a hidden picker
// keeps none.
void ConversationViewController::rebuildQuickActionPicker()
{
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    QuickActionPickerOverlayView& picker = widgets->picker;
    const ChatViewState& state = m_viewModel->state();
    picker.clearRows();
    if (!state.isQuickActionPickerVisible) {
        picker.hide();
        return;
    }
    const QPointer self(this);
    picker.showActions(QuickAction::filtered(state.quickActionQuery), state.highlightedQuickActionIndex,
        [self](const QuickAction& action) {
            if (self)
                self->selectQuickAction(action);
        });
    picker.show();
}

void ConversationViewController::updateQuickActionChip()
{
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    QuickActionChipView& chip = widgets->composer.chip();
    if (const std::optional<QuickAction>& action = m_viewModel->state().selectedQuickAction) {
        chip.label().setText(QuickActionChipView::text(*action, quickActionActsOnAttachments()));
        chip.show();
    } else {
        // Hidden before the label is emptied, so the chip is not seen without its text.
        chip.hide();
        chip.label().setText(QString());
    }
}

void ConversationViewController::selectQuickAction(const QuickAction& action)
{
    // The action is used here and not afterwards: the reference may come from a picker row, and
    // finishQuickActionChoice clears the rows.
    m_viewModel->setSelectedQuickAction(action);
    m_viewModel->hideQuickActionPicker();
    finishQuickActionChoice();
}

// Callers record the choice in the view model first, since the placeholder and chip are read from
// there. The slash command goes before the refresh, so the height is measured on the text that
// remains.
void ConversationViewController::finishQuickActionChoice()
{
    removeSlashCommandFromComposer();
    updateComposerPlaceholder();
    refreshQuickActionViews();
    makeComposerFirstResponder();
}

void ConversationViewController::refreshQuickActionViews()
{
    rebuildQuickActionPicker();
    updateQuickActionChip();
    updateComposerHeight();
}

// False means that no action was taken and the caller should go on with the key or the send.
bool ConversationViewController::confirmHighlightedQuickActionSelection()
{
    if (!m_viewModel->state().isQuickActionPickerVisible)
        return false;
    const std::optional<QuickAction> action = m_viewModel->selectHighlightedQuickAction();
    // Nothing matches, as for a path such as "/etc/hosts": Return sends the text as typed.
    if (!action)
        return false;
    finishQuickActionChoice();
    return !action->id.isEmpty();
}

// One call undoes one layer: an open picker first, otherwise the chosen action, otherwise nothing
// and false. Closing the picker leaves the typed slash command in place, so the next text change
// can open it again.
bool ConversationViewController::dismissQuickActionUI()
{
    if (m_viewModel->state().isQuickActionPickerVisible) {
        m_viewModel->hideQuickActionPicker();
        refreshQuickActionViews();
        return true;
    }
    if (m_viewModel->state().selectedQuickAction) {
        m_viewModel->setSelectedQuickAction(std::nullopt);
        m_viewModel->hideQuickActionPicker();
        updateComposerPlaceholder();
        refreshQuickActionViews();
        return true;
    }
    return false;
}

// Moving the highlight changes neither the text nor the chosen action, so the composer's height is
// left alone.
bool ConversationViewController::moveQuickActionSelection(int delta)
{
    if (!m_viewModel->moveHighlightedQuickActionSelection(delta))
        return false;
    rebuildQuickActionPicker();
    updateQuickActionChip();
    return true;
}

void ConversationViewController::clearSelectedQuickActionFromChip()
{
    // The picker is kept closed while an action is chosen, so this normally reaches the branch
    // that clears the action.
    dismissQuickActionUI();
    makeComposerFirstResponder();
}

void ConversationViewController::removeSlashCommandFromComposer()
{
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    ComposerTextView& composer = widgets->composer.textView();
    const std::optional<QString> rest = SlashCommand::textAfterCommand(composer.toPlainText());
    // Only a missing result stops here. An empty rest goes on and empties the composer, as when
    // nothing followed the command.
    if (!rest)
        return;
    composer.setText(*rest);
    // Typing continues after the text that was kept.
    composer.moveCursor(QTextCursor::End);
    // Set directly, so the view model matches the composer whether or not the text view reports
    // the replacement as a change.
    m_viewModel->setInputText(*rest);
}

} // namespace tarnwick
