/*
 * Checks the defaults of a freshly built chat state and the equality of the values used with it.
 * The first test reads a const state to which nothing was assigned, so each expectation rests on
 * what default construction gives. The second wraps payloads in the action type and compares the
 * wrapped values, so both the case and its payload decide the result.
 */
#include "chat/ChatViewState.h"
#include "chat/ChatViewAction.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(ChatViewState, StartsEmptyAndReady)
{
    const ChatViewState state;
    EXPECT_FALSE(state.session.has_value());
    EXPECT_TRUE(state.inputText.isEmpty());
    EXPECT_FALSE(state.selectedQuickAction.has_value());
    EXPECT_TRUE(state.quickActionQuery.isEmpty());
    EXPECT_FALSE(state.isQuickActionPickerVisible);
    EXPECT_EQ(state.highlightedQuickActionIndex, 0);
    EXPECT_FALSE(state.isBusy);
    EXPECT_FALSE(state.isResponding);
    EXPECT_FALSE(state.respondingMessageID.has_value());
    EXPECT_EQ(state.statusText, QStringLiteral("Ready"));
    EXPECT_FALSE(state.errorMessage.has_value());
    EXPECT_FALSE(state.quotaExceededNotice.has_value());
    EXPECT_EQ(state.quotaActionStatus, QuotaActionStatus::idle());
    EXPECT_TRUE(state.assistantActivities.isEmpty());
}

TEST(ChatViewAction, CasesCompareByTheirPayload)
{
    using namespace ChatViewActions;
    EXPECT_EQ(ChatViewAction(CaptureScreenshot {true}), ChatViewAction(CaptureScreenshot {true}));
    EXPECT_NE(ChatViewAction(CaptureScreenshot {true}), ChatViewAction(CaptureScreenshot {false}));
    EXPECT_NE(
        ChatViewAction(SelectModel {TarnwickModel::gpt55}), ChatViewAction(SelectModel {TarnwickModel::gpt54Mini}));
    // Neither side is given a payload here, so the difference must come from the case alone.
    EXPECT_NE(ChatViewAction(StopResponse {}), ChatViewAction(SendCurrentInput {}));
    EXPECT_EQ(AssistantActivity {QStringLiteral("Thinking")}, AssistantActivity {QStringLiteral("Thinking")});
    EXPECT_NE(AssistantActivity {QStringLiteral("Thinking")}, AssistantActivity {QStringLiteral("Retrying")});
}

} // namespace
} // namespace tarnwick
