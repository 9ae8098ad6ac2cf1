/*
 * Runs one edit at a time on a PublishedChatState and checks both what is left and how often the
 * state announced itself. A table row gives the starting session and headlines, the action, the
 * announcements expected and the remains; the parameterised test builds that start through assign,
 * zeroes its counter, runs the action and compares. A last test makes the announcement callback
 * change the state itself, to see that a removal under way copes with the session vanishing
 * beneath it.
 */
#include "chat/PublishedChatState.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::PrintTo;

using AssistantEdit = PublishedChatState::AssistantEdit;

// Created once at namespace scope, so the table's lambdas, which capture nothing, and the test
// body mean the same messages.
const QUuid answer = QUuid::createUuid();
const QUuid unknown = QUuid::createUuid();

struct PrimitiveCase {
    const char* name;
    // The answer's text, or no such message; no session at all when absent.
    std::optional<std::optional<QString>> answerText;
    // Headlines stored before, for the answer and for an id no message has.
    std::optional<QString> answerActivity;
    std::optional<QString> unknownActivity;
    // The step under test. Announcements are counted from here on, not from the setup before it.
    std::function<void(PublishedChatState&)> act;
    int publications;
    // What is left: the answer's text (absent: no such message) and the stored headlines.
    std::optional<QString> answerTextAfter;
    QStringList activitiesAfter;
};

class PublishedChatStatePrimitives : public ::testing::TestWithParam<PrimitiveCase> { };

TEST_P(PublishedChatStatePrimitives, ChangeAndAnnounceOnlyWhatTheyWrite)
{
    // The outer optional decides whether there is a session, the inner one whether it holds the
    // answer. A row with u""_s therefore starts with two messages, the question and an empty
    // answer; noAnswer starts with the question alone.
    const PrimitiveCase& row = GetParam();
    int publications = 0;
    // The callback holds a reference to the counter, so the counter is declared first and outlives
    // the state.
    PublishedChatState state([&publications] { ++publications; });
    if (row.answerText) {
        ConversationSession session {QUuid::createUuid(), std::nullopt, TarnwickModel::gpt55, {}, {}};
        session.messages.append({QUuid::createUuid(), ConversationRole::user, u"Question"_s, {}, {}});
        if (*row.answerText)
            session.messages.append({answer, ConversationRole::assistant, **row.answerText, {}, {}});
        state.assign(&ChatViewState::session, std::optional(session));
    }
    QHash<QUuid, AssistantActivity> activities;
    if (row.answerActivity)
        activities.insert(answer, {*row.answerActivity});
    if (row.unknownActivity)
        activities.insert(unknown, {*row.unknownActivity});
    state.assign(&ChatViewState::assistantActivities, activities);
    // The assignments above announce too; without this reset they would be added to the row's
    // count.
    publications = 0;
    // A copy, because the action may change the session in place. It is dereferenced below when a
    // session is left, so a row's action must not create a session where there was none.
    const std::optional<ConversationSession> before = state->session;

    row.act(state);

    EXPECT_EQ(publications, row.publications);
    std::optional<QString> answerTextAfter;
    if (state->session) {
        for (const ConversationMessage& message : state->session->messages) {
            // The loop goes on after a match, so a second message with the same id is noticed
            // rather than hidden.
            if (message.id == answer) {
                EXPECT_FALSE(answerTextAfter) << "the answer appears twice";
                answerTextAfter = message.text;
            }
        }
        EXPECT_EQ(state->session->messages.first().text, u"Question"_s);
        EXPECT_EQ(state->session->id, before->id);
    }
    // QString treats a null and an empty string as equal, so a text emptied with {} matches u""_s.
    // An absent message is different from both.
    EXPECT_EQ(answerTextAfter, row.answerTextAfter);
    QStringList headlines;
    for (auto activity = state->assistantActivities.cbegin(); activity != state->assistantActivities.cend(); ++activity)
        headlines.append((activity.key() == answer ? u"answer: "_s : u"unknown: "_s) + activity->headline);
    // QHash iterates in no fixed order; sorting makes the list comparable. A row with both
    // headlines would have to name "answer: " before "unknown: ".
    headlines.sort();
    EXPECT_EQ(headlines, row.activitiesAfter);
}

// Typed on purpose: a bare std::nullopt in a row's first field would empty the outer optional and
// so mean no session, while this one fills the outer and leaves the inner empty.
const std::optional<QString> noAnswer = std::nullopt;

// An action that changes nothing must count 0, a single change 1. Removing an answer that has a
// headline counts 2, since headline and message are announced separately.
INSTANTIATE_TEST_SUITE_P(AssistantMessage, PublishedChatStatePrimitives,
    ::testing::Values(PrimitiveCase {"PlaceholderAppendedTwiceGivesOneMessage", noAnswer, {}, {},
                          [](PublishedChatState& state) {
                              state.appendAssistantPlaceholder(answer);
                              // The repeated call finds the id already there, so it neither adds a
                              // message nor announces: the count stays at 1.
                              state.appendAssistantPlaceholder(answer);
                          },
                          1, u""_s, {}},
        PrimitiveCase {"PlaceholderWithoutASessionIsNotAppended", std::nullopt, {}, {},
            [](PublishedChatState& state) { state.appendAssistantPlaceholder(answer); }, 0, std::nullopt, {}},
        PrimitiveCase {"TheSameHeadlineTwicePublishesNothing", u""_s, u"Thinking"_s, {},
            [](PublishedChatState& state) { state.setAssistantActivity(u"Thinking"_s, answer); }, 0, u""_s,
            {u"answer: Thinking"_s}},
        PrimitiveCase {"AnotherHeadlineReplacesTheFirst", u""_s, u"Thinking"_s, {},
            [](PublishedChatState& state) { state.setAssistantActivity(u"Searching the web"_s, answer); }, 1, u""_s,
            {u"answer: Searching the web"_s}},
        PrimitiveCase {"AnAnswerWithTextGetsNoHeadline", u"Hello"_s, {}, {},
            [](PublishedChatState& state) { state.setAssistantActivity(u"Thinking"_s, answer); }, 0, u"Hello"_s, {}},
        PrimitiveCase {"AHeadlineIsStoredWithoutItsMessage", noAnswer, {}, {},
            [](PublishedChatState& state) { state.setAssistantActivity(u"Thinking"_s, answer); }, 1, std::nullopt,
            {u"answer: Thinking"_s}},
        PrimitiveCase {"ClearingWithoutAnEntryPublishesNothing", u""_s, {}, {},
            [](PublishedChatState& state) { state.clearAssistantActivity(answer); }, 0, u""_s, {}},
        PrimitiveCase {"ADeltaIsAppended", u"The "_s, {}, {},
            [](PublishedChatState& state) { state.updateAssistantMessage(answer, AssistantEdit::append, u"end"_s); }, 1,
            u"The end"_s, {}},
        PrimitiveCase {"ReplacingBeforeARetryEmptiesTheText", u"Half an"_s, {}, {},
            [](PublishedChatState& state) { state.updateAssistantMessage(answer, AssistantEdit::replace, {}); }, 1,
            u""_s, {}},
        PrimitiveCase {"RemovingAnAnswerWithAHeadlinePublishesTwice", u""_s, u"Thinking"_s, {},
            [](PublishedChatState& state) { state.updateAssistantMessage(answer, AssistantEdit::remove); }, 2,
            std::nullopt, {}},
        PrimitiveCase {"AppendingToAnUnknownIDChangesNothing", u"Text"_s, {}, u"Thinking"_s,
            [](PublishedChatState& state) { state.updateAssistantMessage(unknown, AssistantEdit::append, u"x"_s); }, 0,
            u"Text"_s, {u"unknown: Thinking"_s}},
        PrimitiveCase {"ReplacingAnUnknownIDChangesNothing", u"Text"_s, {}, u"Thinking"_s,
            [](PublishedChatState& state) { state.updateAssistantMessage(unknown, AssistantEdit::replace, u"x"_s); }, 0,
            u"Text"_s, {u"unknown: Thinking"_s}},
        PrimitiveCase {"RemovingAnUnknownIDKeepsItsHeadline", u"Text"_s, {}, u"Thinking"_s,
            [](PublishedChatState& state) { state.updateAssistantMessage(unknown, AssistantEdit::remove); }, 0,
            u"Text"_s, {u"unknown: Thinking"_s}},
        PrimitiveCase {"UpdatingWithoutASessionChangesNothing", std::nullopt, {}, u"Thinking"_s,
            [](PublishedChatState& state) { state.updateAssistantMessage(unknown, AssistantEdit::remove); }, 0,
            std::nullopt, {u"unknown: Thinking"_s}},
        PrimitiveCase {"AnEmptyAnswerIsRemoved", u""_s, {}, {},
            [](PublishedChatState& state) { state.removeEmptyAssistantMessage(answer); }, 1, std::nullopt, {}},
        PrimitiveCase {"AnAnswerOfASingleSpaceIsKept", u" "_s, {}, {},
            [](PublishedChatState& state) { state.removeEmptyAssistantMessage(answer); }, 0, u" "_s, {}}),
    test::CaseName());

TEST(PublishedChatState, RemovingStopsWhenTheHeadlineAnnouncementEndsTheConversation)
{
    // The callback needs the state, which does not exist yet while the callback is being made. The
    // pointer is filled in afterwards, before the flag is ever raised.
    PublishedChatState* self = nullptr;
    bool closeAtNextAnnouncement = false;
    int publications = 0;
    PublishedChatState state([&self, &closeAtNextAnnouncement, &publications] {
        ++publications;
        // Lowers the flag before assigning, because the assignment announces as well and re-enters
        // this callback. With the flag still up, the nested call would try to close the session
        // again.
        if (std::exchange(closeAtNextAnnouncement, false))
            self->assign(&ChatViewState::session, std::nullopt);
    });
    self = &state;
    ConversationSession session {QUuid::createUuid(), std::nullopt, TarnwickModel::gpt55, {}, {}};
    session.messages.append({answer, ConversationRole::assistant, QString(), {}, {}});
    state.assign(&ChatViewState::session, std::optional(session));
    state.setAssistantActivity(u"Thinking"_s, answer);
    // Raised only after the setup, whose own announcements would otherwise close the session too
    // early.
    closeAtNextAnnouncement = true;
    publications = 0;

    // Clearing the headline announces first, and the callback then drops the session and announces
    // again. Back in the removal there is no message left to remove, so a third announcement must
    // not follow.
    state.updateAssistantMessage(answer, AssistantEdit::remove);

    EXPECT_EQ(publications, 2); // the headline, then the close inside its announcement
    EXPECT_FALSE(state->session);
    EXPECT_TRUE(state->assistantActivities.isEmpty());
}

} // namespace
} // namespace tarnwick
