// The quick-action picker: filter, highlight and the action chosen for the next send.

#include "chat/ChatViewModel.h"

#include <algorithm>

namespace tarnwick {

void ChatViewModel::showQuickActionPicker(const QString& query)
{
    if (m_state->selectedQuickAction) {
        hideQuickActionPicker();
        return;
    }
    const qint64 conversation = m_conversationGeneration;
    runStepsWhile([this, conversation] { return isConversationCurrent(conversation); },
        [this, &query] { m_state.assign(&ChatViewState::quickActionQuery, query); },
        [this] { m_state.assign(&ChatViewState::isQuickActionPickerVisible, true); },
        // Not reset: typing more letters keeps the highlighted row while it still exists.
        [this] { clampHighlightedQuickActionIndex(); });
}

void ChatViewModel::hideQuickActionPicker()
{
    m_state.assign(&ChatViewState::quickActionQuery, QString());
    m_state.assign(&ChatViewState::isQuickActionPickerVisible, false);
    m_state.assign(&ChatViewState::highlightedQuickActionIndex, qint64 {0});
}

void ChatViewModel::clampHighlightedQuickActionIndex()
{
    const qint64 count = QuickAction::filtered(m_state->quickActionQuery).size();
    if (count == 0)
        m_state.assign(&ChatViewState::highlightedQuickActionIndex, qint64 {0});
    else if (m_state->highlightedQuickActionIndex >= count)
        m_state.assign(&ChatViewState::highlightedQuickActionIndex, count - 1);
}

bool ChatViewModel::moveHighlightedQuickActionSelection(qint64 delta)
{
    if (!m_state->isQuickActionPickerVisible)
        return false;
    const qint64 count = QuickAction::filtered(m_state->quickActionQuery).size();
    if (count == 0)
        return false;
    // Wraps for single steps: up from the first row to the last, down from the last to the first.
    m_state.assign(
        &ChatViewState::highlightedQuickActionIndex, (m_state->highlightedQuickActionIndex + delta + count) % count);
    return true;
}

std::optional<QuickAction> ChatViewModel::selectHighlightedQuickAction()
{
    if (!m_state->isQuickActionPickerVisible)
        return std::nullopt;
    const QList<QuickAction> actions = QuickAction::filtered(m_state->quickActionQuery);
    if (actions.isEmpty())
        return std::nullopt;
    // The index may be stale after the list shrank.
    const QuickAction action
        = actions.at(std::clamp<qint64>(m_state->highlightedQuickActionIndex, 0, actions.size() - 1));
    m_state.assign(&ChatViewState::selectedQuickAction, std::optional<QuickAction>(action));
    hideQuickActionPicker();
    return action;
}

void ChatViewModel::setSelectedQuickAction(const std::optional<QuickAction>& action)
{
    m_state.assign(&ChatViewState::selectedQuickAction, action);
}

void ChatViewModel::clearQuickActionState()
{
    m_state.assign(&ChatViewState::selectedQuickAction, std::nullopt);
    m_state.assign(&ChatViewState::quickActionQuery, QString());
    m_state.assign(&ChatViewState::isQuickActionPickerVisible, false);
    m_state.assign(&ChatViewState::highlightedQuickActionIndex, qint64 {0});
}

} // namespace tarnwick
