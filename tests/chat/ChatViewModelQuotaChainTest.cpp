// The quota card's sign-in once through the real chain: the account service, the auth store over
// the session's Secret Service, and the backend on loopback.

#include "backend/AuthStoreFixture.h"
#include "backend/SharedNetworkAccessManager.h"
#include "backend/TarnwickAccountService.h"
#include "chat/ChatViewModel.h"
#include "model/TarnwickSettingsStore.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::FakeBackend;

// The adjacent raw strings join into one JSON body. Used equals limit (5000 of 5000) and the tier
// is anonymous, which is what makes the notice offer a sign-up further down.
const QByteArray quotaRefusal = R"({"error":{"code":"quota_exceeded"},"quota":{"tier":"anonymous","limit":5000,)"
                                R"("used":5000,"remaining":0,"period_key":"2025-06","reset_at":"2025-07-01"}})";

// Joins its arguments into the JSON without escaping them, so neither may hold a quote or a
// backslash.
QByteArray challenge(const QByteArray& id, const QByteArray& page)
{
    return R"({"challenge_id":")" + id + R"(","login_url":")" + page + R"("})";
}

// Combines the auth store fixture, which brings the backend and the store, with a view model built
// on real services. Members are initialised in the order they are declared, so the view model
// stands last, after the settings, account service, URL list and stream that its services refer
// to.
class ChatViewModelQuotaChain : public ::testing::Test, public test::AuthStoreFixture {
protected:
    ChatViewModelQuotaChain()
    {
        // The device id given out here is checked again after the sign-in, which has to keep it.
        backend.on("POST", "/auth/anonymous",
            FakeBackend::respond(200,
                tokenAnswer(
                    "anonymous-access", "anonymous-refresh", 3600, R"("device_id":"dev-1","device_secret":"sec-1")")));
        // A status with no user and the anonymous tier steers the quota action to a browser
        // sign-in instead of a checkout.
        backend.on("GET", "/me",
            FakeBackend::respond(200,
                R"({"quota":{"tier":"anonymous","limit":5000,"used":5000,"remaining":0,"period_key":"2025-06",)"
                R"("reset_at":"2025-07-01"},"user":null,"stripe_enabled":true})"));
    }

    ~ChatViewModelQuotaChain() override
    {
        // Resetting drops just this reference, and a task still running may hold another for a
        // moment. The wait lets the view model go while the members its callbacks reach through
        // `this` are still alive.
        const std::weak_ptr<ChatViewModel> weak = viewModel;
        viewModel.reset();
        test::spinUntil([&weak] { return weak.expired(); });
    }

    // Sends the text and runs the event loop until the view model is idle. The wait ends as soon
    // as isBusy is false, so it relies on the send raising that flag before it returns.
    void ask(const QString& text)
    {
        viewModel->setInputText(text);
        viewModel->sendCurrentInput();
        test::spinUntil([this] { return !viewModel->state().isBusy; });
    }

    // Waits for the action to leave the opening state, whatever the outcome. As with ask(), the
    // state must already be opening when perform() returns, or the wait would end on the old
    // status.
    void startQuotaActionAndWait()
    {
        viewModel->perform(ChatViewActions::StartQuotaAction {});
        test::spinUntil(
            [this] { return viewModel->state().quotaActionStatus.kind() != QuotaActionStatus::Case::opening; });
    }

    // Compares whole paths, so the polls of /auth/login-challenge/c-3 are not mixed up with the
    // POST that created the challenge.
    qsizetype requestsTo(const QByteArray& path) const
    {
        qsizetype count = 0;
        for (const auto& request : backend.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // Declared before the settings store, whose file path is built from it.
    QTemporaryDir folder;
    TarnwickSettingsStore settings {
        folder.filePath(u"Tarnwick.conf"_s), [this] { return QUrl::fromLocalFile(folder.path()); }};
    TarnwickAccountService account {*store, &sharedNetworkAccessManager()};
    QList<QUrl> opened;
    std::ostringstream output;
    std::shared_ptr<ChatViewModel> viewModel = ChatViewModel::create(config(),
        ChatViewModel::Services {
            .settingsStore = settings,
            .accountService = account,
            .attachmentImportService = AttachmentImportService([this] { return folder.path(); }),
            .openURL =
                [this](const QUrl& url) {
                    // Returning true tells the flow that the browser took the page. The URL is
                    // recorded first, so the test can see what was handed over.
                    opened.append(url);
                    return true;
                },
            .loadConfig = [this] { return config(); },
            .accessTokenProvider = [this](AppConfig appConfig,
                                       std::stop_token stop) { return store->accessToken(std::move(appConfig), stop); },
            .accessTokenRenewer =
                [this](AppConfig appConfig, QString rejected, std::stop_token stop) {
                    return store->renewedAccessToken(std::move(appConfig), std::move(rejected), stop);
                },
            .standardOutput = &output,
        });
};

TEST_F(ChatViewModelQuotaChain, SignUpAfterARefusalSignsInThroughTheBrowser)
{
    // The three questions of this test take these answers in order: refused, refused again, then
    // streamed.
    backend.on("POST", "/v1/responses", FakeBackend::respond(402, quotaRefusal));
    backend.on("POST", "/v1/responses", FakeBackend::respond(402, quotaRefusal));
    backend.on("POST", "/v1/responses",
        {FakeBackend::eventStreamHead(),
            FakeBackend::event(R"({"type":"response.output_text.delta","delta":"Welcome back."})"),
            FakeBackend::event(R"({"type":"response.completed","response":{}})")});
    viewModel->perform(ChatViewActions::StartNewChat {});

    // The first answer registers the device anonymously and is refused for its quota.
    ask(u"Question"_s);
    ASSERT_TRUE(viewModel->state().quotaExceededNotice);
    EXPECT_EQ(viewModel->state().quotaExceededNotice->action(), QuotaExceededAction::signUp);
    EXPECT_EQ(storedState()->accessToken, u"anonymous-access"_s);
    // Request 0 is the anonymous registration, so the question itself is request 1 and already
    // carries the token just issued.
    EXPECT_EQ(backend.requests().at(1).header("Authorization"), "Bearer anonymous-access");

    // A sign-in page that is not https (nor loopback) never reaches the browser.
    backend.on(
        "POST", "/auth/login-challenge", FakeBackend::respond(200, challenge("c-1", "http://login.example/c-1")));
    startQuotaActionAndWait();
    EXPECT_EQ(viewModel->state().quotaActionStatus,
        QuotaActionStatus::failed(u"Sign-in could not be completed because Tarnwick returned an invalid response."_s));
    EXPECT_TRUE(opened.isEmpty());

    // A new message while a poll is in flight stops the sign-in: the poll is abandoned, nothing is stored.
    backend.on(
        "POST", "/auth/login-challenge", FakeBackend::respond(200, challenge("c-2", "https://login.example/c-2")));
    // The hold comes before the head, so the poll stays without any answer until it is released.
    // The tokens behind it are named "late" so that they would stand out in the store if the
    // abandoned flow still saved them.
    backend.on("GET", "/auth/login-challenge/c-2",
        {FakeBackend::Hold {"poll"}, FakeBackend::Head {200, {}},
            FakeBackend::Body {tokenAnswer("late", "late", 3600)}});
    viewModel->perform(ChatViewActions::StartQuotaAction {});
    // Read before the event loop runs again, so the new flow's requests are not counted yet. If
    // four requests had been served, the status would be request 4, the challenge 5 and the poll
    // 6.
    const qsizetype poll = backend.requests().size() + 2; // after the status and the challenge
    test::spinUntil([this, poll] { return backend.reachedHold(poll, "poll"); });
    EXPECT_EQ(opened, QList<QUrl>({QUrl(u"https://login.example/c-2"_s)}));
    ask(u"Again"_s);
    // The disconnect has to be seen before the hold is released, otherwise the tokens could still
    // reach a client that is listening.
    test::spinUntil([this, poll] { return backend.clientWentAway(poll); });
    backend.release("poll");
    EXPECT_EQ(viewModel->state().quotaActionStatus, QuotaActionStatus::idle());
    EXPECT_EQ(storedState()->accessToken, u"anonymous-access"_s);

    // The sign-in that completes: polled until the tokens come, which replace the anonymous ones.
    backend.on(
        "POST", "/auth/login-challenge", FakeBackend::respond(200, challenge("c-3", "https://login.example/c-3")));
    // Neither a pending status nor an empty object ends the polling. Together with the answer that
    // carries the tokens this makes the three requests counted below.
    backend.on("GET", "/auth/login-challenge/c-3", FakeBackend::respond(200, R"({"status":"pending"})"));
    backend.on("GET", "/auth/login-challenge/c-3", FakeBackend::respond(200, "{}"));
    backend.on("GET", "/auth/login-challenge/c-3",
        FakeBackend::respond(200, tokenAnswer("signed-in-access", "signed-in-refresh", 3600)));
    startQuotaActionAndWait();
    EXPECT_EQ(viewModel->state().quotaActionStatus,
        QuotaActionStatus::completed(u"Signed in. Try sending your message again."_s));
    EXPECT_EQ(opened.constLast(), QUrl(u"https://login.example/c-3"_s));
    EXPECT_EQ(requestsTo("/auth/login-challenge/c-3"), 3);
    const std::optional<AuthState> stored = storedState();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->accessToken, u"signed-in-access"_s);
    // The sign-in answer is built without device fields, so this id can only come from the
    // registration at the start: the new tokens replace the old ones and the device stays.
    EXPECT_EQ(stored->deviceID, u"dev-1"_s);
    // One registration serves the whole test, because the sign-in works on the device that already
    // exists.
    EXPECT_EQ(requestsTo("/auth/anonymous"), 1);

    // The message sent again goes out as the signed-in user.
    ask(u"Once more"_s);
    EXPECT_EQ(viewModel->state().session->messages.constLast().text, u"Welcome back."_s);
    EXPECT_EQ(backend.requests().constLast().header("Authorization"), "Bearer signed-in-access");
}

} // namespace
} // namespace tarnwick
