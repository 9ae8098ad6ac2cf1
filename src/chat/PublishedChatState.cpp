/*
 * Edits one assistant message of a running answer, found by its id. The methods look up the
 * message's index, test their conditions, then either write the session through editSession or
 * change the activity map and call m_announce themselves. An index is good only until the next
 * announcement, since the callback may close or replace the conversation.
 */
#include "chat/PublishedChatState.h"

#include <algorithm>

namespace tarnwick {

namespace {

qsizetype indexOfMessage(const ChatViewState& state, const QUuid& id)
{
    if (!state.session)
        return -1;
    const QList<ConversationMessage>& messages = state.session->messages;
    const auto found = std::find_if(
        messages.cbegin(), messages.cend(), [&id](const ConversationMessage& message) { return message.id == id; });
    // -1 stands both for an unknown id and for no session, so an index of 0 or more also proves
    // that m_state.session can be dereferenced.
    return found == messages.cend() ? -1 : found - messages.cbegin();
}

} // namespace

void PublishedChatState::appendAssistantPlaceholder(const QUuid& assistantID)
{
    if (!m_state.session || indexOfMessage(m_state, assistantID) >= 0)
        return;
    editSession([&assistantID](ConversationSession& session) {
        session.messages.append(ConversationMessage {assistantID, ConversationRole::assistant, {}, {}, {}});
    });
}

void PublishedChatState::setAssistantActivity(const QString& headline, const QUuid& assistantID)
{
    const qsizetype index = indexOfMessage(m_state, assistantID);
    if (index >= 0 && !m_state.session->messages.at(index).text.isEmpty())
        return;
    const auto existing = m_state.assistantActivities.constFind(assistantID);
    if (existing != m_state.assistantActivities.cend() && existing->headline == headline)
        return;
    m_state.assistantActivities.insert(assistantID, AssistantActivity {headline});
    m_announce();
}

void PublishedChatState::clearAssistantActivity(const QUuid& assistantID)
{
    if (m_state.assistantActivities.remove(assistantID) > 0)
        m_announce();
}

void PublishedChatState::removeEmptyAssistantMessage(const QUuid& assistantID)
{
    const qsizetype index = indexOfMessage(m_state, assistantID);
    if (index < 0 || !m_state.session->messages.at(index).text.isEmpty())
        return;
    // The index is still right here, because editSession announces only after the edit has run.
    editSession([index](ConversationSession& session) { session.messages.removeAt(index); });
}

void PublishedChatState::updateAssistantMessage(const QUuid& assistantID, AssistantEdit edit, const QString& text)
{
    if (indexOfMessage(m_state, assistantID) < 0)
        return;
    // The activity goes first, so a removal announces twice when a headline was stored and once
    // when none was.
    if (edit == AssistantEdit::remove)
        clearAssistantActivity(assistantID);
    // Looked up again: the announcement of the activity may have closed or replaced the conversation.
    const qsizetype index = indexOfMessage(m_state, assistantID);
    if (index < 0)
        return;
    editSession([index, edit, &text](ConversationSession& session) {
        switch (edit) {
        case AssistantEdit::append:
            // With "Hel" stored and "lo" given, append leaves "Hello" while replace leaves "lo".
            session.messages[index].text += text;
            break;
        case AssistantEdit::replace:
            session.messages[index].text = text;
            break;
        case AssistantEdit::remove:
            session.messages.removeAt(index);
            break;
        }
    });
}

} // namespace tarnwick
