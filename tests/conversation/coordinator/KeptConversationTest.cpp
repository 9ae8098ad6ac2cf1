// A conversation the overlay keeps while hidden, through the real coordinator and view models over
// the fake backend: what a capture, the retention, a window manager's close and New Chat leave of it.
#include "CoordinatorFixture.h"

#include "conversation/overlay/OverlayPanelController.h"
#include "conversation/overlay/TarnwickOverlayPanel.h"
#include "conversation/text/ComposerTextView.h"
#include "support/CaseName.h"
#include "support/RunTask.h"

#include <QCursor>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace tarnwick::test {
namespace {

using namespace Qt::StringLiterals;

// What is left once a case has run.
struct Outcome {
    // The conversation with its question and answer is still the overlay's.
    bool kept = false;
    // Independent of the conversation being kept: a kept one may be hidden or on screen.
    bool visible = false;
    // Retention timers still pending.
    std::size_t pendingRetention = 0;
};

// Declared ahead because the types refer to each other: a case holds a pointer to one of the
// fixture's methods, and the fixture's base takes the case as its parameter.
class KeptConversation;
using Scenario = Outcome (KeptConversation::*)();

// A scenario to run and what it must leave behind. The scenario checks its own intermediate steps;
// the table holds only the end state.
struct KeptCase {
    const char* name;
    Scenario scenario;
    Outcome expected;
};

// The scenarios are public because the table at the end takes their addresses from outside the
// class. Each sets m_conversation to the view model it starts with, and the outcome is judged
// against that one.
class KeptConversation : public CoordinatorFixture, public testing::WithParamInterface<KeptCase> {
public:
    Outcome captureCancelledWhileHidden() { return captureWhileHidden(cancelling()); }
    Outcome captureFailedWhileHidden() { return captureWhileHidden(failing()); }

    Outcome captureSucceededWhileHidden()
    {
        // The outcome is taken first. After it m_conversation is the replaced view model, emptied
        // of its session, while overlay() gives the new one with the screenshot.
        const Outcome outcome = captureWhileHidden({});
        EXPECT_FALSE(m_conversation->state().session) << "the hidden conversation went with its screenshot's arrival";
        EXPECT_EQ(overlay().viewModel()->state().session->attachments.size(), 1);
        return outcome;
    }

    Outcome expiryWhileStreaming()
    {
        onHeldAnswer();
        showQuickChat();
        m_conversation = overlay().viewModel();
        ask(*m_conversation, u"Question"_s);
        // The expiry has to fall in the middle of the answer, so this waits until its first part
        // has arrived and the rest is held back. Without the wait the delay could expire before
        // streaming began.
        spinUntil([&] {
            const std::optional<ConversationMessage> answer = lastAssistantMessage(*m_conversation);
            return answer && answer->text == u"Partial"_s;
        });
        coordinator().hideOverlay();
        // Fires the delay that hiding started. The conversation must survive it and no new delay
        // may start yet; the next one starts when the released answer ends.
        m_retention->expireAll();
        EXPECT_TRUE(isKept()) << "kept while the answer streams";
        EXPECT_TRUE(m_retention->pendingDelays().empty()) << "no timer until the answer ends";
        m_backend.release("end");
        waitUntilIdle(*m_conversation);
        EXPECT_EQ(lastAssistantMessage(*m_conversation)->text, u"Partial answer"_s);
        EXPECT_EQ(m_retention->pendingDelays(), std::vector<double> {180.0}) << "the 180 s start again";
        return outcome();
    }

    Outcome closedByTheWindowManager()
    {
        showConversation();
        // What the platform does when the window manager asks a window to close (Alt+F4).
        panel().windowHandle()->close();
        settle();
        EXPECT_EQ(m_retention->pendingDelays(), std::vector<double> {180.0}) << "dismissed like the close button";
        // Taken before the delay expires, because the expiry discards the session and isKept()
        // would then be false.
        const Outcome closed = outcome();
        m_retention->expireAll();
        EXPECT_FALSE(m_conversation->state().session) << "gone once the retention ran out";
        return closed;
    }

    Outcome newChatWithAFocusedDraft()
    {
        showConversation();
        panel().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel()));
        ComposerTextView& text = composer(panel());
        // The draft has to be typed into a composer that really has the focus, since the case is
        // about New Chat clearing text the user is still editing.
        spinUntil([&] { return panel().focusWidget() == &text; });
        QTest::keyClicks(&text, u"stale draft"_s);
        EXPECT_EQ(m_conversation->state().inputText, u"stale draft"_s);

        coordinator().startNewOverlayConversation();
        waitForPresentedOverlay();
        EXPECT_EQ(text.toPlainText(), QString()) << "a new conversation starts with an empty composer";
        // Counted after New Chat and before Return, so the request that asked the first question
        // is already included. An equal count afterwards proves that the old draft was not sent.
        const qsizetype requests = m_backend.requests().size();
        QTest::keyClick(&text, Qt::Key_Return);
        settle();
        EXPECT_EQ(m_backend.requests().size(), requests) << "Return sends nothing";
        EXPECT_TRUE(m_conversation->state().session->messages.isEmpty());
        // The view model is still the same but its messages are gone, so the conversation is not
        // kept. isKept() would agree, as it wants two messages.
        return {false, coordinator().isOverlayVisible(), m_retention->pendingDelays().size()};
    }

protected:
    void SetUp() override { QCursor::setPos(700, 400); }

    void TearDown() override
    {
        // The fixture waits for every view model to go.
        m_conversation.reset();
        CoordinatorFixture::TearDown();
    }

    void showQuickChat()
    {
        coordinator().showOverlay();
        waitForPresentedOverlay();
    }

    // Quick Chat with one question and its answer.
    void showConversation()
    {
        // The answer is queued before the question is asked, so the backend has it ready when the
        // request comes.
        onResponses(answer({"Answer"}));
        showQuickChat();
        m_conversation = overlay().viewModel();
        ask(*m_conversation, u"Question"_s);
        waitUntilIdle(*m_conversation);
        // A fatal assertion leaves only this helper, not the scenario that called it. Two
        // messages, question and answer, are also what isKept() counts later.
        ASSERT_EQ(m_conversation->state().session->messages.size(), 2);
    }

    // Shared by the capture cases: builds the conversation, hides it, then captures with the given
    // program. Hiding comes first, so each capture starts with a retention delay already running.
    Outcome captureWhileHidden(const QString& program)
    {
        showConversation();
        coordinator().hideOverlay();
        useScreenshotProgram(program);
        coordinator().startGlobalCapture();
        spinUntil([this] {
            // Asked anew on each round, because a successful capture replaces the overlay. No
            // capturing overlay means the capture is over; a capturing one counts as finished once
            // its view model is no longer busy.
            const OverlayPanelController* capturing = coordinator().capturingOverlay();
            return !capturing || !capturing->viewModel()->state().isBusy;
        });
        settle();
        return outcome();
    }

    // Needs the same view model in the active overlay, a session and both messages. The null
    // checks come first, so it is also valid when the overlay or the session has gone.
    bool isKept()
    {
        const OverlayPanelController* active = coordinator().activeOverlay();
        return active && active->viewModel() == m_conversation && m_conversation->state().session
            && m_conversation->state().session->messages.size() == 2;
    }

    Outcome outcome() { return {isKept(), coordinator().isOverlayVisible(), m_retention->pendingDelays().size()}; }

    // Shared ownership keeps the view model readable after the overlay has let go of it, which the
    // cases about a discarded conversation depend on.
    std::shared_ptr<ChatViewModel> m_conversation;
};

TEST_P(KeptConversation, KeepsOrReplacesTheConversation)
{
    // Calls the row's method on this very fixture, so the scenario has its coordinator, backend
    // and retention.
    const Outcome outcome = (this->*GetParam().scenario)();
    EXPECT_EQ(outcome.kept, GetParam().expected.kept);
    EXPECT_EQ(outcome.visible, GetParam().expected.visible);
    EXPECT_EQ(outcome.pendingRetention, GetParam().expected.pendingRetention);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptConversation,
    testing::Values(
        // Hidden, with the 180 s still running: Quick Chat brings it back.
        KeptCase {"CaptureCancelledWhileHidden", &KeptConversation::captureCancelledWhileHidden, {true, false, 1}},
        // Shown again where it was, with the capture's error.
        KeptCase {"CaptureFailedWhileHidden", &KeptConversation::captureFailedWhileHidden, {true, true, 0}},
        KeptCase {"CaptureSucceededWhileHidden", &KeptConversation::captureSucceededWhileHidden, {false, true, 0}},
        KeptCase {"ExpiryWhileStreaming", &KeptConversation::expiryWhileStreaming, {true, false, 1}},
        KeptCase {"ClosedByTheWindowManager", &KeptConversation::closedByTheWindowManager, {true, false, 1}},
        KeptCase {"NewChatWithAFocusedDraft", &KeptConversation::newChatWithAFocusedDraft, {false, true, 0}}),
    CaseName());

// Not parameterised although the fixture is: GetParam() has no value here, so the case calls the
// capture helper directly.
TEST_F(KeptConversation, AFailedCaptureShowsItsErrorInTheKeptConversation)
{
    captureWhileHidden(failing());
    EXPECT_EQ(overlay().viewModel(), m_conversation);
    // Fatal, because the lines below read the optional's value.
    ASSERT_TRUE(m_conversation->state().errorMessage);
    EXPECT_TRUE(m_conversation->state().errorMessage->contains(u"cannot reach the display"_s))
        << m_conversation->state().errorMessage->toStdString();
    EXPECT_EQ(coordinator().capturingOverlay(), nullptr);
}

} // namespace
} // namespace tarnwick::test
