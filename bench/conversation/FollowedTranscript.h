#pragma once

#include "ScrolledAnswer.h"
#include "chat/ChatViewState.h"
#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "conversation/assistant/AssistantMessageContentView.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/transcript/ConversationTranscriptView.h"

#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnwick::bench {

// A main window's transcript holding a question and the answer that streams into it, following
// the end as the application's does: no scroll bars, the list scrolled within the render itself.
class FollowedTranscript {
public:
    FollowedTranscript(const MarkdownServices& services, QSize size)
        : m_transcript(new ConversationTranscriptView(ConversationTranscriptView::mainWindowTopInset,
            ConversationTranscriptView::Services {services, nullptr, [] { return true; }}))
    {
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_transcript);
        m_window.resize(size);
        m_window.show();
        m_state.session = ConversationSession {};
        m_state.session->messages.append({QUuid::createUuid(), ConversationRole::user,
            QStringLiteral("The whole table, please."), std::nullopt, std::nullopt});
        m_state.session->messages.append(
            {QUuid::createUuid(), ConversationRole::assistant, QString(), std::nullopt, std::nullopt});
        m_state.respondingMessageID = m_state.session->messages.last().id;
        m_transcript->rebuildMessages(m_state, 13);
        settle();
    }

    // Renders the answer's new text as the conversation view does; the longest event-loop pass
    // until everything is laid in and painted, in milliseconds.
    double show(const QString& text)
    {
        m_state.session->messages.last().text = text;
        QElapsedTimer render;
        render.start();
        m_transcript->rebuildMessages(m_state, 13);
        return std::max(millisecondsOf(render), settle());
    }

private:
    double settle()
    {
        return settleEventLoop(
            *m_transcript->assistantContentView(m_state.session->messages.last().id)->markdownView());
    }

    MainWindowBackgroundView m_window;
    ConversationTranscriptView* m_transcript;
    ChatViewState m_state;
};

// Streams `answer` in steps of `step` characters into a new transcript of `size`.
inline StreamFigures streamFollowing(
    const MarkdownServices& services, const QString& answer, qsizetype step, QSize size)
{
    FollowedTranscript shown(services, size);
    return timedSteps(answer, step, [&shown](const QString& text) { return shown.show(text); });
}

} // namespace tarnwick::bench
