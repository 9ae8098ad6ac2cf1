/*
 * Drives the quota card of the chat view model against a scripted account service: a refused
 * question brings up the card, and its button starts a flow that asks for the account status and
 * then signs in, opens a checkout or reports the plan. The fixture brings a view model to the
 * refused state or to the middle of a browser sign-in. From there the tests compare the published
 * status, the ordered list of service calls and the URLs handed to the browser. Two tables cover
 * outcomes and page addresses, single tests cover restarting, sending and releasing during a
 * sign-in, and a last table checks the error texts without a view model.
 */
#include "ChatViewModelFixture.h"

#include "backend/TarnwickAccountError.h"
#include "backend/TarnwickAuthError.h"
#include "chat/QuotaActionErrorText.h"
#include "chat/QuotaActionFlowError.h"
#include "support/CaseName.h"
#include "support/RunTask.h"

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

using tarnwick::test::PrintTo;

// A used-up quota of the given tier: 5000 of 5000 spent and 0 remaining.
TarnwickQuotaSnapshot quota(const QString& tier)
{
    return {tier, 5000, 5000, 0, u"2025-06"_s, u"2025-07-01T00:00:00Z"_s};
}

// Builds the service's answer to the status question. The tier goes into the quota and, when
// signed in, into the user as well, so the two cannot disagree in a case.
TarnwickAccountStatus accountStatus(
    const QString& tier, bool signedIn, bool stripeEnabled, std::optional<QString> stripeCustomerID = std::nullopt)
{
    std::optional<TarnwickUserSummary> user;
    // Signed out means no user at all, and a customer id passed along with it is dropped.
    if (signedIn)
        user = TarnwickUserSummary {u"user-1"_s, u"a@example.test"_s, tier, std::move(stripeCustomerID)};
    return {quota(tier), std::move(user), std::nullopt, stripeEnabled};
}

class ChatViewModelQuota : public ChatViewModelFixture {
protected:
    // A view model whose last answer was refused for the quota of `tier`.
    std::shared_ptr<ChatViewModel> refusedViewModel(const QString& tier)
    {
        // The tier in the refusal decides what the button offers: "anonymous" leads to a sign-up,
        // while the "free" cases below get the upgrade texts.
        onResponses(FakeBackend::respond(402,
            R"({"error":{"code":"quota_exceeded"},"quota":{"tier":")" + tier.toUtf8()
                + R"(","limit":5000,"used":5000,"remaining":0,"period_key":"2025-06","reset_at":"2025-07-01"}})"));
        auto viewModel = makeViewModel();
        // A question needs a conversation, because a send without one is ignored.
        viewModel->perform(ChatViewActions::StartNewChat {});
        ask(*viewModel, u"Question"_s);
        waitUntilIdle(*viewModel);
        return viewModel;
    }

    // A view model whose sign-up action waits for the browser sign-in.
    std::shared_ptr<ChatViewModel> waitingForBrowserSignIn()
    {
        auto viewModel = refusedViewModel(u"anonymous"_s);
        // The flow reads these values when it runs, so they must be in place before the action
        // starts. Signed out is what sends it to the login challenge.
        m_account.status = accountStatus(u"anonymous"_s, false, true);
        m_account.challenge = {u"challenge-7"_s, QUrl(u"https://tarnwick.test/login/challenge-7"_s)};
        // Keeps the login call pending until releaseLogin(), which gives the tests a stable point
        // in the middle of the flow.
        m_account.holdLogin = true;
        viewModel->perform(ChatViewActions::StartQuotaAction {});
        // The three calls are the status, the challenge and the wait for the login. Once the third
        // is recorded the page has been opened and the flow can go no further by itself.
        spinUntil([this] { return m_account.calls.size() == 3; });
        return viewModel;
    }

    // Any status other than opening ends the wait, idle included, so call it only after the action
    // has been started.
    void waitForOutcome(const ChatViewModel& viewModel) const
    {
        spinUntil(
            [&viewModel] { return viewModel.state().quotaActionStatus.kind() != QuotaActionStatus::Case::opening; });
    }

    // A cancelled service call winds down after the view model has moved on. Tests wait here
    // before they read the last entry of the call list, or they could look before the cancellation
    // is recorded.
    void waitUntilTheServiceIsIdle() const
    {
        spinUntil([this] { return m_account.running == 0; });
    }
};

// Follows the whole sign-up path: the card shows opening while the login is held, and the
// completed text appears after the release.
TEST_F(ChatViewModelQuota, SignUpSignsInThroughTheBrowser)
{
    auto viewModel = waitingForBrowserSignIn();
    ASSERT_EQ(viewModel->state().quotaExceededNotice->action(), QuotaExceededAction::signUp);
    EXPECT_EQ(viewModel->state().quotaActionStatus, QuotaActionStatus::opening());
    m_account.releaseLogin();
    waitForOutcome(*viewModel);

    EXPECT_EQ(viewModel->state().quotaActionStatus,
        QuotaActionStatus::completed(u"Signed in. Try sending your message again."_s));
    EXPECT_EQ(m_account.calls,
        QStringList({u"accountStatus"_s, u"createGoogleLoginChallenge"_s, u"waitForGoogleLogin challenge-7"_s}));
    EXPECT_EQ(m_openedURLs, QList<QUrl>({m_account.challenge.loginURL}));
    // The account service is asked with the view model's own configuration, so it talks to the
    // same base URL as the chat.
    EXPECT_EQ(m_account.configs.at(0).tarnwickBaseURL, m_backend.baseURL());
    // The notice stays; the failed message is not sent again.
    EXPECT_TRUE(viewModel->state().quotaExceededNotice);
    // The refused question is still the one request the chat backend has seen.
    EXPECT_EQ(m_backend.requests().size(), 1);
}

// One run of the quota action, with what the service and the browser do and what has to come out
// of it. The refused tier and the tier in the status are separate, because the plan may have
// changed since the refusal: "free" was refused, yet the status already says "pro".
struct OutcomeCase {
    const char* name;
    QString refusedTier;
    TarnwickAccountStatus status;
    // A null pointer lets the call succeed, otherwise the fake service fails the status question
    // with this error.
    std::exception_ptr statusFailure;
    // The same for the wait for the login, which only the sign-in cases reach.
    std::exception_ptr loginFailure;
    bool browserOpens;
    QuotaActionStatus expected;
    // The exact calls in order. A shorter list therefore proves that the flow stopped early, for
    // example before it waits for a login.
    QStringList calls;
    // What was handed to the browser, including pages it then declined to open.
    QList<QUrl> opened;
};

const QUrl loginPage(u"https://tarnwick.test/login"_s);
const QUrl checkoutPage(u"https://tarnwick.test/checkout"_s);

class ChatViewModelQuotaOutcome : public ChatViewModelQuota, public ::testing::WithParamInterface<OutcomeCase> { };

TEST_P(ChatViewModelQuotaOutcome, HasItsText)
{
    const OutcomeCase& c = GetParam();
    // The id reappears in the recorded call "waitForGoogleLogin challenge", which ties the wait to
    // the challenge that was created.
    m_account.challenge = {u"challenge"_s, loginPage};
    m_account.checkout = checkoutPage;
    auto viewModel = refusedViewModel(c.refusedTier);
    // Set after the refusal and before the action, which is the first to ask the account service.
    m_account.status = c.status;
    m_account.statusFailure = c.statusFailure;
    m_account.loginFailure = c.loginFailure;
    m_browserOpens = c.browserOpens;
    viewModel->startQuotaAction();
    waitForOutcome(*viewModel);
    EXPECT_EQ(viewModel->state().quotaActionStatus.kind(), c.expected.kind());
    EXPECT_EQ(viewModel->state().quotaActionStatus.text(), c.expected.text());
    EXPECT_TRUE(viewModel->state().quotaExceededNotice);
    EXPECT_EQ(m_account.calls, c.calls);
    EXPECT_EQ(m_openedURLs, c.opened);
}

// The rows trace the flow's decisions. Signed out leads to a login page. Signed in on "free" leads
// to a checkout, or to a failure straight after the status when billing is disabled. On "pro" or
// "team" the status alone completes the action, and for "pro" it makes no difference whether
// billing is enabled. The failing status carries a body, and the expected text shows its code 500
// without that body.
std::vector<OutcomeCase> outcomeCases()
{
    const QUrl& login = loginPage;
    const QUrl& checkout = checkoutPage;
    const QStringList statusOnly {u"accountStatus"_s};
    const QStringList checkoutCalls {u"accountStatus"_s, u"checkoutURL"_s};
    const QStringList challengeCalls {u"accountStatus"_s, u"createGoogleLoginChallenge"_s};
    // Adds the wait to the challenge calls. The case without a browser expects the shorter list,
    // so it fails if the flow starts waiting.
    const QStringList signInCalls = challengeCalls + QStringList {u"waitForGoogleLogin challenge"_s};
    return {
        {"checkout", u"free"_s, accountStatus(u"free"_s, true, true), nullptr, nullptr, true,
            QuotaActionStatus::completed(u"Checkout opened in your browser."_s), checkoutCalls, {checkout}},
        {"billing disabled", u"free"_s, accountStatus(u"free"_s, true, false), nullptr, nullptr, true,
            QuotaActionStatus::failed(u"Billing is not available yet."_s), statusOnly, {}},
        {"status fails", u"free"_s, {},
            std::make_exception_ptr(TarnwickAccountError::requestFailed(500, u"secret body"_s)), nullptr, true,
            QuotaActionStatus::failed(u"Upgrade could not be started. Tarnwick returned HTTP 500."_s), statusOnly, {}},
        {"sign-in expires", u"anonymous"_s, accountStatus(u"anonymous"_s, false, true), nullptr,
            std::make_exception_ptr(TarnwickAuthError::loginExpired()), true,
            QuotaActionStatus::failed(u"Sign-in expired before it completed. Try again."_s), signInCalls, {login}},
        // The browser refused the page: nobody waits for a sign-in that cannot happen.
        {"no browser", u"anonymous"_s, accountStatus(u"anonymous"_s, false, true), nullptr, nullptr, false,
            QuotaActionStatus::failed(u"Sign-up could not be opened because Tarnwick did not return a valid URL."_s),
            challengeCalls, {login}},
        {"checkout without browser", u"free"_s, accountStatus(u"free"_s, true, true), nullptr, nullptr, false,
            QuotaActionStatus::failed(u"Upgrade could not be opened because Tarnwick did not return a valid URL."_s),
            checkoutCalls, {checkout}},
        {"pro with billing", u"free"_s, accountStatus(u"pro"_s, true, true, u"cus_1"_s), nullptr, nullptr, true,
            QuotaActionStatus::completed(u"Your Pro plan is active."_s), statusOnly, {}},
        {"pro without billing", u"free"_s, accountStatus(u"pro"_s, true, false), nullptr, nullptr, true,
            QuotaActionStatus::completed(u"Your Pro plan is active."_s), statusOnly, {}},
        {"other plan", u"free"_s, accountStatus(u"team"_s, true, true), nullptr, nullptr, true,
            QuotaActionStatus::completed(u"Your plan is current."_s), statusOnly, {}},
    };
}

// GoogleTest needs the generated test names to be unique within a suite, so two cases must not
// share a name.
INSTANTIATE_TEST_SUITE_P(Flows, ChatViewModelQuotaOutcome, ::testing::ValuesIn(outcomeCases()), CaseName());

// One page address as the service might return it. The tier selects whether it arrives as a
// sign-in page or as a checkout.
struct PageCase {
    const char* name;
    QString tier;
    TarnwickAccountStatus status;
    QUrl page;
    QuotaActionStatus expected;
};

class ChatViewModelQuotaPage : public ChatViewModelQuota, public ::testing::WithParamInterface<PageCase> { };

// Checks that the address is judged before the browser is involved: https or loopback passes,
// while a file address and plain http to another host do not.
TEST_P(ChatViewModelQuotaPage, ReachesTheBrowserOnlyOverHTTPSOrLoopback)
{
    const PageCase& c = GetParam();
    auto viewModel = refusedViewModel(c.tier);
    m_account.status = c.status;
    // The same page is set for both routes, and the case's tier and status decide which of them
    // the flow takes.
    m_account.challenge = {u"challenge"_s, c.page};
    m_account.checkout = c.page;
    viewModel->startQuotaAction();
    waitForOutcome(*viewModel);
    EXPECT_EQ(viewModel->state().quotaActionStatus, c.expected);
    // The expected status also tells whether the page was opened. The loopback checkout completes,
    // so the list holds that one address; the file sign-in page fails, so the list is empty.
    const bool opens = c.expected.kind() == QuotaActionStatus::Case::completed;
    // A browser that declines a page produces the same error text, but there the URL is recorded.
    // The empty list is what shows that the address itself was refused.
    EXPECT_EQ(m_openedURLs, opens ? QList<QUrl> {c.page} : QList<QUrl> {});
}

std::vector<PageCase> pageCases()
{
    const QString signUpFails = u"Sign-up could not be opened because Tarnwick did not return a valid URL."_s;
    const QString upgradeFails = u"Upgrade could not be opened because Tarnwick did not return a valid URL."_s;
    return {
        {"file sign-in page", u"anonymous"_s, accountStatus(u"anonymous"_s, false, true), QUrl(u"file:///etc/passwd"_s),
            QuotaActionStatus::failed(signUpFails)},
        {"plain http sign-in page", u"anonymous"_s, accountStatus(u"anonymous"_s, false, true),
            QUrl(u"http://tarnwick.test/login"_s), QuotaActionStatus::failed(signUpFails)},
        {"plain http checkout", u"free"_s, accountStatus(u"free"_s, true, true),
            QUrl(u"http://tarnwick.test/checkout"_s), QuotaActionStatus::failed(upgradeFails)},
        {"loopback http checkout", u"free"_s, accountStatus(u"free"_s, true, true),
            QUrl(u"http://127.0.0.1:8080/checkout"_s),
            QuotaActionStatus::completed(u"Checkout opened in your browser."_s)},
    };
}

INSTANTIATE_TEST_SUITE_P(Pages, ChatViewModelQuotaPage, ::testing::ValuesIn(pageCases()), CaseName());

// A second click during the flow is ignored, while one after its end starts it anew.
TEST_F(ChatViewModelQuota, ARunningActionIsNotStartedTwice)
{
    auto viewModel = waitingForBrowserSignIn();
    viewModel->startQuotaAction();
    // Gives a wrongly started second flow the chance to reach the service before the calls are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_account.calls.count(u"accountStatus"_s), 1);

    m_account.releaseLogin();
    waitForOutcome(*viewModel);
    EXPECT_EQ(viewModel->state().quotaActionStatus.kind(), QuotaActionStatus::Case::completed);
    // From a failure or a completion the button starts the flow again.
    viewModel->startQuotaAction();
    // Relies on the restart replacing the completed status with opening at once, because the old
    // completion would satisfy this wait too.
    waitForOutcome(*viewModel);
    // One status question for the first run and one for the restart; the click in between added
    // none.
    EXPECT_EQ(m_account.calls.count(u"accountStatus"_s), 2);
}

// Sending takes precedence over a running sign-in: the card goes, the service call is cancelled
// and the flow may not write its status any more.
TEST_F(ChatViewModelQuota, ASendWhileSigningInRemovesTheCardAndSilencesTheFlow)
{
    auto viewModel = waitingForBrowserSignIn();

    onResponses(answer({"Answered."}));
    ask(*viewModel, u"Again"_s);
    // Checked straight after the send and without running the event loop in between, so card and
    // status have to be cleared as part of the send.
    EXPECT_FALSE(viewModel->state().quotaExceededNotice);
    EXPECT_EQ(viewModel->state().quotaActionStatus, QuotaActionStatus::idle());
    waitUntilTheServiceIsIdle();
    EXPECT_EQ(m_account.calls.constLast(), u"cancelled"_s);
    waitUntilIdle(*viewModel);
    // Looked at again after the service and the answer have finished, when a late write by the
    // cancelled flow would show.
    EXPECT_EQ(viewModel->state().quotaActionStatus, QuotaActionStatus::idle());
    EXPECT_FALSE(viewModel->state().quotaExceededNotice);
}

TEST_F(ChatViewModelQuota, ReleasingTheViewModelCancelsTheActionAndWritesNothing)
{
    auto viewModel = waitingForBrowserSignIn();
    // Taken while the login is held, so that whatever is published after the release of the view
    // model raises the count.
    const qsizetype published = m_recorder.count();

    const std::weak_ptr<ChatViewModel> weak = viewModel;
    viewModel.reset();
    EXPECT_TRUE(weak.expired()); // the quota task holds it weakly
    // The cancellation reaches the service only after the view model is gone. The count below is
    // read after that, which covers the flow's last steps too.
    waitUntilTheServiceIsIdle();
    EXPECT_EQ(m_account.calls.constLast(), u"cancelled"_s);
    EXPECT_EQ(m_recorder.count(), published);
}

// An error, the action during which it occurred and the sentence the user gets to read.
struct ErrorTextCase {
    const char* name;
    std::exception_ptr error;
    QuotaExceededAction action;
    QString expected;
};

class QuotaActionErrorText : public ::testing::TestWithParam<ErrorTextCase> { };

// Account errors are worded after the action, as in "Sign-up could not be started" or "Upgrade
// could not be started". Sign-in errors speak of the sign-in whichever action ran. Both request
// failures carry a body, and the expected texts mention just the HTTP code.
TEST_P(QuotaActionErrorText, NamesTheActionAndNeverShowsTheBody)
{
    EXPECT_EQ(userFacingQuotaActionError(GetParam().error, GetParam().action), GetParam().expected);
}

std::vector<ErrorTextCase> errorTextCases()
{
    // Kept in a variable because the expected text is the error's own description, so the case
    // checks that it is passed on unchanged. The runtime_error at the end does the same for an
    // unrelated exception and its what() text.
    const auto keychain = TarnwickAuthError::keychain(-25300);
    return {
        {"flowError", std::make_exception_ptr(QuotaActionFlowError()), QuotaExceededAction::signUp,
            u"Billing is not available yet."_s},
        {"invalidAccountAnswer", std::make_exception_ptr(TarnwickAccountError::invalidResponse()),
            QuotaExceededAction::upgrade,
            u"Upgrade could not be started because Tarnwick returned an invalid response."_s},
        {"missingURL", std::make_exception_ptr(TarnwickAccountError::missingURL()), QuotaExceededAction::signUp,
            u"Sign-up could not be opened because Tarnwick did not return a valid URL."_s},
        {"accountRequestFailed", std::make_exception_ptr(TarnwickAccountError::requestFailed(404, u"body"_s)),
            QuotaExceededAction::signUp, u"Sign-up could not be started. Tarnwick returned HTTP 404."_s},
        {"authRequestFailed", std::make_exception_ptr(TarnwickAuthError::requestFailed(401, u"body"_s)),
            QuotaExceededAction::upgrade, u"Sign-in could not be completed. Tarnwick returned HTTP 401."_s},
        {"invalidAuthAnswer", std::make_exception_ptr(TarnwickAuthError::invalidResponse()),
            QuotaExceededAction::upgrade,
            u"Sign-in could not be completed because Tarnwick returned an invalid response."_s},
        {"loginExpired", std::make_exception_ptr(TarnwickAuthError::loginExpired()), QuotaExceededAction::signUp,
            u"Sign-in expired before it completed. Try again."_s},
        {"keychain", std::make_exception_ptr(keychain), QuotaExceededAction::signUp, keychain.errorDescription()},
        {"otherError", std::make_exception_ptr(std::runtime_error("Connection refused")), QuotaExceededAction::upgrade,
            u"Connection refused"_s},
    };
}

INSTANTIATE_TEST_SUITE_P(Failures, QuotaActionErrorText, ::testing::ValuesIn(errorTextCases()), CaseName());

} // namespace
} // namespace tarnwick::test
