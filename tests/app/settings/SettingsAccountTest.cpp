/*
 * Runs the settings window's account section against the real account service and a scripted
 * backend. The table tests serve one status answer and compare every label, the bar and the button
 * with it. The flow tests click the button and follow sign-in, checkout and billing through to the
 * next status request, including cancelled and failed ones. Requests complete in the event loop,
 * so each test registers its answers before showing the window and then spins until a visible or
 * recorded effect appears. Counts of requests and opened URLs show that nothing extra happened.
 */
#include "SettingsWindowFixture.h"
#include "app/settings/ElidedLabel.h"
#include "backend/AuthStoreFixture.h"
#include "backend/SharedNetworkAccessManager.h"
#include "backend/TarnwickAccountService.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

// `rest` is one or more complete JSON members. It must not be empty, because a comma is written
// before it in any case.
QByteArray statusBody(const QByteArray& quota, const QByteArray& rest)
{
    return R"({"quota":)" + quota + "," + rest + "}";
}

// `numbers` and `period` are raw JSON members, so a row can send values that no typed helper would
// produce, such as a reset time of "next Tuesday". The defaults use 25,000 of 100,000 tokens,
// which is 25 on the bar.
QByteArray quota(const QByteArray& tier, const QByteArray& numbers = R"("limit":100000,"used":25000,"remaining":75000)",
    const QByteArray& period = R"("period_key":"2026-01","reset_at":"2026-02-01T00:00:00Z")")
{
    return R"({"tier":")" + tier + R"(",)" + numbers + "," + period + "}";
}

const QByteArray freeUser = R"("user":{"id":"u1","email":"a@example.com","tier":"free"})";
const QByteArray proCustomer = R"("user":{"id":"u1","tier":"pro","stripe_customer_id":"cus_1"})";

// The window over the real account service, which talks to the fake backend on loopback with the
// session's Secret Service holding an anonymous sign-in.
class SettingsAccount : public test::SettingsWindowFixture, public test::AuthStoreFixture {
protected:
    SettingsAccount()
    {
        ::test::applyTheme(::test::Theme::light);
        // The expected texts contain grouped numbers such as "25,000", which would look different
        // under another default locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Stored before the window exists, so that its first status request finds a sign-in. The
        // access token has an hour left on the fixture's clock.
        storeState({u"dev-1"_s, u"sec-1"_s, u"anon-access"_s, u"anon-refresh"_s, time.now.addingSeconds(3600)});
        makeController(service, [this] { return config(); });
    }

    ~SettingsAccount() override
    {
        // The controller uses `service`, a member of this class, but is itself held by a base
        // class. Left alone it would be destroyed after the service, so it has to go first.
        controller.reset();
        QLocale::setDefault(QLocale::system());
    }

    // Shows the window and waits until its status request is answered.
    void showAndSettle()
    {
        // Counted before showing, so that a request from an earlier opening cannot satisfy the
        // wait.
        const qsizetype before = statusRequests();
        showAndActivate();
        // The request reaching the backend is not enough, as the answer still has to be applied.
        // The wait therefore also needs a button text without a trailing "..." and a plan label
        // that is done loading.
        test::spinUntil(
            [&] { return statusRequests() > before && !button()->text().endsWith(u"..."_s) && !loading(); });
    }

    // A first request that failed leaves "Loading..." in the label but shows the error row, and
    // that counts as finished.
    bool loading() const { return planLabel()->text() == u"Loading..."_s && !errorRow()->isVisible(); }
    qsizetype statusRequests() const { return requestsTo("/me"); }
    qsizetype requestsTo(const QByteArray& path) const
    {
        // Counts exact paths, so polls of "/auth/login-challenge/c-1" are not mixed up with the
        // POST to "/auth/login-challenge".
        qsizetype count = 0;
        for (const auto& request : backend.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    ElidedLabel* planLabel() const { return find<ElidedLabel>("accountPlanLabel"); }
    ElidedLabel* usageLabel() const { return find<ElidedLabel>("tokenUsageLabel"); }
    ElidedLabel* remainingLabel() const { return find<ElidedLabel>("tokenRemainingLabel"); }
    QProgressBar* bar() const { return find<QProgressBar>("tokenProgressIndicator"); }
    QPushButton* button() const { return find<QPushButton>("accountActionButton"); }
    ElidedLabel* errorLabel() const { return find<ElidedLabel>("accountErrorLabel"); }
    QWidget* errorRow() const { return find<QWidget>("accountErrorLabelRow"); }

    TarnwickAccountService service {*store, &sharedNetworkAccessManager()};
};

struct AccountCase {
    const char* name;
    QByteArray body;
    QString plan;
    QString usage;
    QString remaining;
    // Percent used, rounded and capped.
    int bar;
    QString button;
    bool enabled;
    // Empty where the button is disabled and has nothing to explain.
    QString toolTip;
};

// The first six rows vary the tier and whether billing is enabled, which together decide the
// button. The others keep to known tiers and vary the numbers or the reset time. 4,294,967,296 is
// 2 to the power of 32, so a 32-bit count would lose it; of ten billion it is 42.9 percent, shown
// as 43. At 1,500 of 1,000 the bar stops at 100, while the text keeps the backend's -500. A period
// key ending in "lifetime" hides even a valid reset date.
const AccountCase accountCases[] = {
    {"anonymous", statusBody(quota("anonymous"), R"("stripe_enabled":true)"), u"Anonymous"_s,
        u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Resets Feb 1, 2026"_s, 25, u"Sign in"_s, true,
        u"Sign in with Google for more monthly tokens."_s},
    {"free with billing", statusBody(quota("free"), freeUser + R"(,"stripe_enabled":true)"), u"Free"_s,
        u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Resets Feb 1, 2026"_s, 25, u"Upgrade"_s, true,
        u"Upgrade to Pro for more monthly tokens."_s},
    {"free without billing", statusBody(quota("free"), freeUser + R"(,"stripe_enabled":false)"), u"Free"_s,
        u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Resets Feb 1, 2026"_s, 25, u"Upgrade"_s, false,
        u"Billing is not available yet."_s},
    {"pro with billing", statusBody(quota("pro"), proCustomer + R"(,"stripe_enabled":true)"), u"Pro"_s,
        u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Resets Feb 1, 2026"_s, 25, u"Manage"_s, true,
        u"Manage or cancel your Pro subscription."_s},
    {"pro without billing", statusBody(quota("pro"), proCustomer + R"(,"stripe_enabled":false)"), u"Pro"_s,
        u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Resets Feb 1, 2026"_s, 25, u"Pro active"_s, false,
        QString()},
    {"a tier of its own", statusBody(quota("team plan"), freeUser + R"(,"stripe_enabled":true)"), u"Team Plan"_s,
        u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Resets Feb 1, 2026"_s, 25, u"Current"_s, false,
        QString()},
    {"ten billion tokens",
        statusBody(quota("pro", R"("limit":10000000000,"used":4294967296,"remaining":5705032704)"),
            proCustomer + R"(,"stripe_enabled":true)"),
        u"Pro"_s, u"Used 4,294,967,296 of 10,000,000,000 tokens"_s, u"5,705,032,704 remaining · Resets Feb 1, 2026"_s,
        43, u"Manage"_s, true, u"Manage or cancel your Pro subscription."_s},
    {"over the limit",
        statusBody(
            quota("free", R"("limit":1000,"used":1500,"remaining":-500)"), freeUser + R"(,"stripe_enabled":true)"),
        u"Free"_s, u"Used 1,500 of 1,000 tokens"_s, u"-500 remaining · Resets Feb 1, 2026"_s, 100, u"Upgrade"_s, true,
        u"Upgrade to Pro for more monthly tokens."_s},
    {"no limit",
        statusBody(quota("free", R"("limit":0,"used":0,"remaining":0)"), freeUser + R"(,"stripe_enabled":true)"),
        u"Free"_s, u"Used 0 of 0 tokens"_s, u"0 remaining · Resets Feb 1, 2026"_s, 0, u"Upgrade"_s, true,
        u"Upgrade to Pro for more monthly tokens."_s},
    {"lifetime period",
        statusBody(quota("anonymous", R"("limit":100000,"used":25000,"remaining":75000)",
                       R"("period_key":"anon-lifetime","reset_at":"2026-02-01T00:00:00Z")"),
            R"("stripe_enabled":true)"),
        u"Anonymous"_s, u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Lifetime"_s, 25, u"Sign in"_s, true,
        u"Sign in with Google for more monthly tokens."_s},
    {"reset at year one",
        statusBody(quota("anonymous", R"("limit":100000,"used":25000,"remaining":75000)",
                       R"("period_key":"2026-01","reset_at":"0001-01-01T00:00:00Z")"),
            R"("stripe_enabled":true)"),
        u"Anonymous"_s, u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Lifetime"_s, 25, u"Sign in"_s, true,
        u"Sign in with Google for more monthly tokens."_s},
    {"reset with an offset",
        statusBody(quota("free", R"("limit":100000,"used":25000,"remaining":75000)",
                       R"("period_key":"2026-01","reset_at":"2026-01-05T12:00:00+02:00")"),
            freeUser + R"(,"stripe_enabled":true)"),
        u"Free"_s, u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Resets Jan 5, 2026"_s, 25, u"Upgrade"_s,
        true, u"Upgrade to Pro for more monthly tokens."_s},
    {"reset with fractional seconds",
        statusBody(quota("free", R"("limit":100000,"used":25000,"remaining":75000)",
                       R"("period_key":"2026-01","reset_at":"2026-02-01T00:00:00.000Z")"),
            freeUser + R"(,"stripe_enabled":true)"),
        u"Free"_s, u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Reset date unavailable"_s, 25, u"Upgrade"_s,
        true, u"Upgrade to Pro for more monthly tokens."_s},
    {"garbage reset",
        statusBody(quota("free", R"("limit":100000,"used":25000,"remaining":75000)",
                       R"("period_key":"2026-01","reset_at":"next Tuesday")"),
            freeUser + R"(,"stripe_enabled":true)"),
        u"Free"_s, u"Used 25,000 of 100,000 tokens"_s, u"75,000 remaining · Reset date unavailable"_s, 25, u"Upgrade"_s,
        true, u"Upgrade to Pro for more monthly tokens."_s},
};

// SettingsAccount has no gtest base of its own, so that this class can add the parameterised one
// and SettingsAccountFlow the plain one.
class SettingsAccountState : public ::testing::TestWithParam<AccountCase>, public SettingsAccount { };

TEST_P(SettingsAccountState, ShowsPlanUsageAndTheAccountAction)
{
    const AccountCase& c = GetParam();
    // Must be in place before the window is shown, because showing it sends the request.
    backend.on("GET", "/me", FakeBackend::respond(200, c.body));
    showAndSettle();

    EXPECT_EQ(planLabel()->text(), c.plan);
    EXPECT_EQ(usageLabel()->text(), c.usage);
    EXPECT_EQ(remainingLabel()->text(), c.remaining);
    EXPECT_EQ(bar()->value(), c.bar);
    EXPECT_EQ(button()->text(), c.button);
    EXPECT_EQ(button()->isEnabled(), c.enabled);
    EXPECT_EQ(button()->toolTip(), c.toolTip);
    EXPECT_TRUE(errorRow()->isHidden());
    // Nothing the labels show is cut off.
    for (const ElidedLabel* label : {planLabel(), usageLabel(), remainingLabel()})
        EXPECT_EQ(label->displayedText(), label->text());
    ::test::saveWidgetPicture(*controller->window());
}

INSTANTIATE_TEST_SUITE_P(Statuses, SettingsAccountState, ::testing::ValuesIn(accountCases), test::CaseName());

class SettingsAccountFlow : public ::testing::Test, public SettingsAccount {
protected:
    // Answers for the same path are served in the order they were added, so calling this twice
    // scripts the status before and after an action.
    void answerStatus(const QByteArray& body) { backend.on("GET", "/me", FakeBackend::respond(200, body)); }
    // An anonymous user whose browser sign-in is never finished (the answer is held as "browser").
    void answerSignInHeldInTheBrowser()
    {
        answerStatus(statusBody(quota("anonymous"), R"("stripe_enabled":true)"));
        backend.on("POST", "/auth/login-challenge",
            FakeBackend::respond(200, R"({"challenge_id":"c-1","login_url":"https://login.example.com/c-1"})"));
        // The hold comes before the body, so the poll stays unanswered until a test releases
        // "browser" or the client gives up.
        backend.on("GET", "/auth/login-challenge/c-1",
            {FakeBackend::Hold {"browser"}, FakeBackend::Body {tokenAnswer("signed-in-access", "r", 3600)}});
    }
};

// The sign-in polls twice: the first answer is "pending", the second is held until released.
// Reopening the window in between must neither cancel that poll nor send another status request,
// and after the release the new token must be both used and stored.
TEST_F(SettingsAccountFlow, OpeningSettingsAgainDuringASignInKeepsItGoing)
{
    answerStatus(statusBody(quota("anonymous"), R"("stripe_enabled":true)"));
    answerStatus(statusBody(quota("free"), freeUser + R"(,"stripe_enabled":true)"));
    backend.on("POST", "/auth/login-challenge",
        FakeBackend::respond(200, R"({"challenge_id":"c-1","login_url":"https://login.example.com/c-1"})"));
    backend.on("GET", "/auth/login-challenge/c-1", FakeBackend::respond(200, R"({"status":"pending"})"));
    backend.on("GET", "/auth/login-challenge/c-1",
        {FakeBackend::Hold {"browser"}, FakeBackend::Head {200, {{"Content-Type", "application/json"}}},
            FakeBackend::Body {tokenAnswer("signed-in-access", "signed-in-refresh", 3600)}});
    showAndSettle();
    ASSERT_EQ(button()->text(), u"Sign in"_s);

    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(button()->text(), u"Sign in..."_s);
    EXPECT_FALSE(button()->isEnabled());
    // The second poll is the held one. Once it has arrived, the sign-in is certain to be waiting.
    test::spinUntil([&] { return requestsTo("/auth/login-challenge/c-1") == 2; });
    EXPECT_EQ(openedURLs, (QList<QUrl> {QUrl(u"https://login.example.com/c-1"_s)}));
    ::test::saveWidgetPicture(*controller->window(), u"waiting"_s);

    // The user comes back through "Settings..." while the browser sign-in is still open.
    controller->showWindow();
    settle();
    // Still the request from the first opening: while the sign-in runs, showing the window again
    // does not refresh.
    EXPECT_EQ(statusRequests(), 1);
    EXPECT_EQ(button()->text(), u"Sign in..."_s);

    backend.release("browser");
    test::spinUntil([&] { return planLabel()->text() == u"Free"_s; });
    EXPECT_EQ(button()->text(), u"Upgrade"_s);
    EXPECT_TRUE(button()->isEnabled());
    // The last request is the status refresh after the sign-in, so the one before it is the
    // released poll. Its connection must have survived the reopening.
    EXPECT_FALSE(backend.clientWentAway(backend.requests().size() - 2));
    EXPECT_EQ(backend.requests().last().header("Authorization"), "Bearer signed-in-access");
    EXPECT_EQ(storedState()->accessToken, u"signed-in-access"_s);
}

TEST_F(SettingsAccountFlow, ClosingTheWindowCancelsTheSignIn)
{
    answerSignInHeldInTheBrowser();
    int closes = 0;
    controller->setOnClose([&closes] { ++closes; });
    showAndSettle();
    QTest::mouseClick(button(), Qt::LeftButton);
    // Waits until the newest request, the poll, is being held. Closing earlier might cancel some
    // other step of the sign-in.
    test::spinUntil([&] { return backend.reachedHold(backend.requests().size() - 1, "browser"); });

    controller->window()->close();
    EXPECT_EQ(closes, 1);
    // The backend seeing the connection drop proves that the request was aborted and not merely
    // ignored.
    test::spinUntil([&] { return backend.clientWentAway(backend.requests().size() - 1); });
    settle();
    // A cancelled sign-in triggers no refresh and leaves the anonymous tokens in the store.
    EXPECT_EQ(statusRequests(), 1);
    EXPECT_EQ(storedState()->accessToken, u"anon-access"_s);
}

// Calls endTasks twice, because its callback has two timings: inside the call when nothing is
// running, and on a later turn of the event loop when a task must first be cancelled. Code that
// quits from the callback has to cope with both.
TEST_F(SettingsAccountFlow, EndingTheTasksBeforeQuittingWaitsUntilTheSignInHasUnwound)
{
    answerSignInHeldInTheBrowser();
    showAndSettle();
    int ends = 0;
    controller->endTasks([&ends] { ++ends; });
    EXPECT_EQ(ends, 1) << "nothing runs: at once";

    QTest::mouseClick(button(), Qt::LeftButton);
    test::spinUntil([&] { return backend.reachedHold(backend.requests().size() - 1, "browser"); });
    // The count must still be 1 right after this call; a callback made here would come before the
    // cancelled task had finished.
    controller->endTasks([&ends] { ++ends; });
    EXPECT_EQ(ends, 1) << "the cancelled sign-in unwinds on a later turn";
    test::spinUntil([&] { return ends == 2; });
    // The backend hears of the abort on its own time.
    test::spinUntil([&] { return backend.clientWentAway(backend.requests().size() - 1); });
    // Gives a second, mistaken callback the chance to arrive before the count is checked again.
    settle();
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(storedState()->accessToken, u"anon-access"_s);
}

// Follows one user from free to pro. The checkout page opens, the refreshed status turns "Upgrade"
// into "Manage", and the next click opens the billing portal.
TEST_F(SettingsAccountFlow, CheckoutAndBillingPagesOpenInTheBrowser)
{
    answerStatus(statusBody(quota("free"), freeUser + R"(,"stripe_enabled":true)"));
    answerStatus(statusBody(quota("pro"), proCustomer + R"(,"stripe_enabled":true)"));
    backend.on("POST", "/billing/checkout", FakeBackend::respond(200, R"({"url":"https://pay.example.com/s/1"})"));
    backend.on("POST", "/billing/portal", FakeBackend::respond(200, R"({"url":"https://pay.example.com/p/1"})"));
    showAndSettle();

    QTest::mouseClick(button(), Qt::LeftButton);
    // The text changes within the click itself, before any answer can have arrived.
    EXPECT_EQ(button()->text(), u"Upgrade..."_s);
    test::spinUntil([&] { return button()->text() == u"Manage"_s; });
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(button()->text(), u"Manage..."_s);
    // One request for opening the window, one after checkout and one after the portal.
    test::spinUntil([&] { return statusRequests() == 3; });
    // A separate wait, because the third request is counted when it reaches the backend, before
    // the window has handled the answer.
    test::spinUntil([&] { return button()->isEnabled(); });
    EXPECT_EQ(
        openedURLs, (QList<QUrl> {QUrl(u"https://pay.example.com/s/1"_s), QUrl(u"https://pay.example.com/p/1"_s)}));
    EXPECT_TRUE(errorRow()->isHidden());
}

// Tries two ways for a page not to open: the opener reports failure for an https address, then the
// backend sends an http address. Both end in the same message.
TEST_F(SettingsAccountFlow, PagesThatCannotBeOpenedAreReportedBeforeAnyRefresh)
{
    answerStatus(statusBody(quota("free"), freeUser + R"(,"stripe_enabled":true)"));
    backend.on("POST", "/billing/checkout", FakeBackend::respond(200, R"({"url":"https://pay.example.com/s/1"})"));
    backend.on("POST", "/billing/checkout", FakeBackend::respond(200, R"({"url":"http://pay.example.com/s/1"})"));
    showAndSettle();

    // From here the fixture's opener reports failure, though it still records the address it was
    // given.
    openSucceeds = false;
    QTest::mouseClick(button(), Qt::LeftButton);
    test::spinUntil([&] { return button()->isEnabled(); });
    EXPECT_EQ(errorLabel()->text(), u"Tarnwick account request did not include a URL."_s);
    EXPECT_FALSE(errorRow()->isHidden());
    EXPECT_EQ(planLabel()->text(), u"Free"_s);

    // Plain http away from loopback never reaches the browser.
    openSucceeds = true;
    QTest::mouseClick(button(), Qt::LeftButton);
    // The old error disappears as soon as a new attempt starts, not when that attempt ends.
    EXPECT_TRUE(errorRow()->isHidden());
    test::spinUntil([&] { return button()->isEnabled(); });
    EXPECT_EQ(errorLabel()->text(), u"Tarnwick account request did not include a URL."_s);
    // The one entry is the https address from the failed attempt, so the http address was turned
    // down before reaching the opener.
    EXPECT_EQ(openedURLs.size(), 1);
    // Neither failure was followed by a refresh; the only status request is the one from opening
    // the window.
    EXPECT_EQ(statusRequests(), 1);
}

TEST_F(SettingsAccountFlow, AFailedFirstRequestKeepsLoadingAndTheNextOpeningRetries)
{
    backend.on("GET", "/me", FakeBackend::respond(500, "the database is resting", "text/plain"));
    answerStatus(statusBody(quota("pro"), proCustomer + R"(,"stripe_enabled":true)"));
    showAndActivate();
    test::spinUntil([&] { return !errorRow()->isHidden(); });
    EXPECT_EQ(errorLabel()->text(), u"Tarnwick account request failed with HTTP 500: the database is resting"_s);
    // No status has ever arrived, so there is nothing older to fall back on: the labels keep their
    // loading texts and the button stays disabled.
    EXPECT_EQ(planLabel()->text(), u"Loading..."_s);
    EXPECT_EQ(usageLabel()->text(), u"Loading token usage..."_s);
    EXPECT_EQ(button()->text(), u"Sign in"_s);
    EXPECT_FALSE(button()->isEnabled());
    ::test::saveWidgetPicture(*controller->window());

    // The window is still open, and showing it again is what retries. The error is hidden at once,
    // before the new answer.
    controller->showWindow();
    EXPECT_TRUE(errorRow()->isHidden());
    test::spinUntil([&] { return planLabel()->text() == u"Pro"_s; });
    EXPECT_EQ(button()->text(), u"Manage"_s);
}

// The counterpart of a failed first request: once a status has been shown, a later failure adds
// the error row but leaves the plan and button as they were.
TEST_F(SettingsAccountFlow, AFailureKeepsThePreviousStatusOnScreen)
{
    answerStatus(statusBody(quota("free"), freeUser + R"(,"stripe_enabled":true)"));
    // Valid JSON with status 200, but the quota has only a tier, so this fails while the answer is
    // being read and not as an HTTP error.
    backend.on("GET", "/me", FakeBackend::respond(200, R"({"quota":{"tier":"free"}})"));
    showAndSettle();
    // Closing and showing again sends the second request, which gets the incomplete answer.
    controller->window()->close();
    controller->showWindow();
    test::spinUntil([&] { return !errorRow()->isHidden(); });
    EXPECT_EQ(errorLabel()->text(), u"The data couldn't be read because it is missing."_s);
    EXPECT_EQ(planLabel()->text(), u"Free"_s);
    EXPECT_EQ(button()->text(), u"Upgrade"_s);
    ::test::applyTheme(::test::Theme::dark);
    ::test::saveWidgetPicture(*controller->window(), u"dark"_s);
    ::test::applyTheme(::test::Theme::light);
}

} // namespace
} // namespace tarnwick
