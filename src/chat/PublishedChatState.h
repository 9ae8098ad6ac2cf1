#pragma once

#include "chat/ChatViewState.h"

#include <functional>
#include <utility>

namespace tarnwick {

// The state of one conversation surface under its publication rule: every assignment to a field is
// announced at once, synchronously, also when the value did not change. A change inside the
// conversation is made on the session and announced as one assignment of the whole session.
//
// The announcement may call back into the owner and end the conversation (close it or replace it),
// so nothing here keeps a reference into the state across an announcement.
class PublishedChatState final {
public:
    // How an assistant message of a running answer changes.
    enum class AssistantEdit {
        append, // a streamed delta is added to the text
        replace, // the text becomes the given one (the final text, or "" before a retry)
        remove, // the message leaves the transcript, and its activity with it
    };

    explicit PublishedChatState(std::function<void()> announce) : m_announce(std::move(announce)) { }

    const ChatViewState& value() const noexcept { return m_state; }
    const ChatViewState* operator->() const noexcept { return &m_state; }

    // Assigns one field and announces it.
    template <typename Field, typename Value> void assign(Field ChatViewState::*field, Value&& value)
    {
        m_state.*field = std::forward<Value>(value);
        m_announce();
    }

    // Edits the session and assigns it back, announced once; does nothing without a session. Moved
    // out rather than copied: nobody can look at the state until it is assigned back, and a growing
    // answer is appended to in place instead of copied at every delta.
    template <typename Edit> void editSession(Edit edit)
    {
        if (!m_state.session)
            return;
        ConversationSession session = std::move(*m_state.session);
        edit(session);
        assign(&ChatViewState::session, std::optional<ConversationSession>(std::move(session)));
    }

    // The primitives on the assistant message of an answer. Each does nothing when its conditions
    // fail and announces only what it writes.

    // Appends an empty assistant message with that id, unless there is no session or the id exists.
    void appendAssistantPlaceholder(const QUuid& assistantID);
    // Stores the headline for the message, unless its text is not empty or the same headline is
    // stored already. Stored also without a session or such a message.
    void setAssistantActivity(const QString& headline, const QUuid& assistantID);
    void clearAssistantActivity(const QUuid& assistantID);
    // Removes the message with that id when its text is empty (a text of spaces is not).
    void removeEmptyAssistantMessage(const QUuid& assistantID);
    // Without a session or a message with that id, changes nothing.
    void updateAssistantMessage(const QUuid& assistantID, AssistantEdit edit, const QString& text = {});

private:
    ChatViewState m_state;
    std::function<void()> m_announce;
};

// Runs the steps in order and stops as soon as `current` no longer holds after one of them: an
// announcement inside a step may have stopped, closed or replaced what the steps belong to. True
// when every step ran and `current` still holds.
template <typename Current, typename First, typename... Rest>
bool runStepsWhile(const Current& current, First&& first, Rest&&... rest)
{
    std::forward<First>(first)();
    return ((current() && (std::forward<Rest>(rest)(), true)) && ...) && current();
}

} // namespace tarnwick
