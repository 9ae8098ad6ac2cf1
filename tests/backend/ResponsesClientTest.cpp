/*
 * Runs ResponsesClient against a FakeBackend that plays scripts as HTTP answers, and checks the
 * answer, the callbacks and the requests that arrived. A test registers scripts with backend.on(),
 * starts a run and spins the event loop until the task is done. stream() does the starting and the
 * waiting in one step; tests that act in the middle of a run use start() and often a Hold, at
 * which the script waits. Streaming::calls collects the three callbacks in one list, so their
 * relative order can be checked as well.
 */
#include "ConversationFixture.h"

#include "backend/AnswerText.h"
#include "backend/LineSplitter.h"
#include "backend/NetworkError.h"
#include "backend/ResponsesClient.h"
#include "backend/ResponsesClientError.h"
#include "support/CancellableWaits.h"
#include "support/CancellationError.h"
#include "support/CaseName.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::PrintTo;

using test::ConversationFixture;
using test::FakeBackend;
using Kind = ConversationAttachment::Kind;

const QByteArray endpoint = "/v1/responses";

// Reads from the source folder compiled into the test, so it does not depend on the working
// directory. A missing file throws, as an empty result would lead to a misleading comparison.
QByteArray fixtureFile(const char* name)
{
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/fixtures/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture");
    return file.readAll();
}

// The config is taken by value because a coroutine copies such parameters into its frame; a
// reference could dangle once the task is suspended.
QCoro::Task<QString> developmentToken(AppConfig config, std::stop_token)
{
    co_return config.developmentAccessToken;
}

// Renewal hands back the same token, so a server that refuses it once will refuse it again.
QCoro::Task<QString> renewedDevelopmentToken(AppConfig config, QString, std::stop_token)
{
    co_return config.developmentAccessToken;
}

// One streamed answer as the caller sees it.
struct Streaming {
    test::StartedTask<StreamedResponse> answer;
    // "activity:…", "delta:…" and "retry", in the order the callbacks ran.
    QStringList calls;
};

// The deltas are pasted into the JSON unescaped, so they must not contain quotes, backslashes or
// control characters.
FakeBackend::Script completedStream(const QList<QByteArray>& deltas)
{
    FakeBackend::Script script {FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.created"})")};
    for (const QByteArray& delta : deltas)
        script.append(FakeBackend::event(R"({"type":"response.output_text.delta","delta":")" + delta + R"("})"));
    script.append(FakeBackend::event(R"({"type":"response.completed"})"));
    return script;
}

// The recorded stream sent in small uneven chunks, so that chunks end inside lines.
FakeBackend::Script recordedStream()
{
    // The sizes run 1, 14, 27 and so on up to 105, then 105 % 97 + 13 = 21, and so on. After the
    // first they stay between 13 and 109, so the loop always advances. The offset is moved by the
    // old size before the new one is computed, so no byte is skipped or sent twice, and mid()
    // shortens the last chunk to what is left.
    const QByteArray stream = fixtureFile("answer-stream.txt");
    FakeBackend::Script script {FakeBackend::eventStreamHead()};
    for (qsizetype offset = 0, size = 1; offset < stream.size(); offset += size, size = size % 97 + 13) {
        script.append(FakeBackend::Body {stream.mid(offset, size)});
        script.append(FakeBackend::Pause {1ms});
    }
    return script;
}

class ResponsesClientTest : public ::testing::Test {
protected:
    // The settings are the defaults and both token providers need no network, so a test replaces
    // just the member it is about.
    ResponsesClient client() const
    {
        return {AppConfig {backend.baseURL(), u"dev-token"_s}, [] { return TarnwickSettings {}; }, &developmentToken,
            &renewedDevelopmentToken};
    }

    ConversationSession session() const
    {
        return {QUuid::createUuid(), std::nullopt, TarnwickModel::gpt54Mini, {}, {}};
    }

    // Starts streaming; the run fills in as the event loop turns.
    void start(
        Streaming& run, const ResponsesClient& streamer, ConversationSession conversation, std::stop_token stop = {})
    {
        // The callbacks keep a reference to run, so it must stay alive and in place until the task
        // has ended.
        auto record = [&run](const char* kind) {
            return [&run, kind](const QString& text) { run.calls.append(QString::fromUtf8(kind) + text); };
        };
        run.answer = test::startTask(streamer.streamResponse(
            std::move(conversation), u"Question?"_s, true, record("delta:"), record("activity:"),
            [&run] { run.calls.append(u"retry"_s); }, std::move(stop)));
    }

    Streaming stream(const ResponsesClient& streamer, ConversationSession conversation)
    {
        Streaming run;
        start(run, streamer, std::move(conversation));
        // run is a local variable that the callbacks refer to, so it may be returned only after
        // the task is done.
        test::spinUntil([&run] { return run.answer.done(); });
        return run;
    }

    Streaming stream() { return stream(client(), session()); }

    // GoogleTest creates a new fixture object for each test, so requests() counts only what that
    // test caused.
    FakeBackend backend;
    ConversationFixture fixture;
};

TEST_F(ResponsesClientTest, ReadsARecordedAnswerStream)
{
    backend.on("POST", endpoint, recordedStream());
    const Streaming run = stream();
    ASSERT_TRUE(run.answer.value()) << run.answer.errorText().toStdString();
    const QString text
        = u"The capital of France is **Paris**. \n\nBonne journée ☀️ — see [source](https://example.org/paris?a=1&b=2)."_s;
    EXPECT_EQ(run.answer.value()->text, text);
    EXPECT_EQ(run.answer.value()->inputTokens, 1523);
    EXPECT_EQ(run.answer.value()->cachedInputTokens, 1280);

    // Separates headlines from text; 9 and 6 are the lengths of "activity:" and "delta:". A
    // "retry" entry falls through to the failure, since this stream must succeed at the first
    // attempt.
    QStringList activities;
    QString deltas;
    for (const QString& call : run.calls) {
        if (call.startsWith(u"activity:"))
            activities.append(call.mid(9));
        else if (call.startsWith(u"delta:"))
            deltas += call.mid(6);
        else
            ADD_FAILURE() << call.toStdString();
    }
    // The headline callback runs again even when the text has not changed; repeated headlines are
    // not merged.
    EXPECT_EQ(activities,
        (QStringList {u"Thinking"_s, u"Thinking"_s, u"Searching the web"_s, u"Searching the web"_s,
            u"Searching the web"_s, u"Searching the web"_s, u"Searching the web"_s}));
    EXPECT_EQ(deltas, text);
    // The number of delta calls follows the events in the recording, not the chunks in which it
    // was sent.
    EXPECT_EQ(run.calls.filter(u"delta:"_s).size(), 20);
    // The first search headline must come before the first text. If "The" were not a delta of its
    // own, indexOf() would give -1 and the check would fail.
    EXPECT_TRUE(run.calls.indexOf(u"activity:Searching the web"_s) < run.calls.indexOf(u"delta:The"_s));
    EXPECT_EQ(backend.requests().size(), 1);
}

TEST_F(ResponsesClientTest, TheDefaultTokenProviderHandsOutTheDevelopmentToken)
{
    backend.on("POST", endpoint, completedStream({"ok"}));
    ResponsesClient streamer = client();
    // Replaces the provider that client() passes in; the token must then come from the config.
    streamer.accessTokenProvider = ResponsesClient::defaultAccessTokenProvider();
    const Streaming run = stream(streamer, session());
    ASSERT_TRUE(run.answer.value()) << run.answer.errorText().toStdString();
    ASSERT_EQ(backend.requests().size(), 1);
    const auto request = backend.requests().front();
    QByteArray authorization;
    // HTTP header names are case-insensitive, so the spelling on the wire must not decide the
    // result.
    for (const auto& header : request.headers) {
        if (header.first.compare("Authorization", Qt::CaseInsensitive) == 0)
            authorization = header.second;
    }
    EXPECT_EQ(authorization, "Bearer dev-token");
}

TEST_F(ResponsesClientTest, SendsTheConversationWithItsHeadersAndBody)
{
    backend.on("POST", endpoint, completedStream({"ok"}));
    ConversationSession conversation = session();
    // Fixed ids, here and for the attachments, let the body be compared with a stored file. The
    // key expected below contains this id in lower case and without braces.
    conversation.id = QUuid(u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s);
    conversation.model = TarnwickModel::gpt55;
    // The length is given explicitly: 8 bytes of PNG signature and 5 of "image".
    const auto image = fixture.attachment(Kind::image, u"Screenshot 2025-06-01 at 10.00.00.png"_s, u"image/png"_s,
        QByteArray("\x89PNG\r\n\x1a\nimage", 13), QUuid(u"{00000000-0000-4000-8000-000000000001}"_s));
    const auto report = fixture.attachment(Kind::file, u"report.pdf"_s, u"application/octet-stream"_s,
        "%PDF-1.7 report", QUuid(u"{00000000-0000-4000-8000-000000000002}"_s));
    conversation.attachments = {image, report};
    ConversationMessage translated = ConversationFixture::message(ConversationRole::user, u"Translate"_s);
    // Differs from the visible text "Translate", so the compared body shows which of the two is
    // sent.
    translated.modelText = u"Translate the chart's title."_s;
    conversation.messages = {ConversationFixture::attachmentMessage(image),
        ConversationFixture::message(ConversationRole::user, u"What is in this screenshot?"_s),
        ConversationFixture::message(ConversationRole::assistant, u"A chart of \"sales\" / month — ☀️"_s),
        translated, ConversationFixture::message(ConversationRole::assistant, u"Ventes"_s),
        ConversationFixture::attachmentMessage(report, u"  Compare with this  "_s)};
    ResponsesClient streamer = client();
    // The values differ from the defaults used elsewhere, and the instructions have white space at
    // both ends, so the stored body also pins how that is treated.
    streamer.settingsProvider = [] {
        TarnwickSettings settings;
        settings.customInstructions = u"  Answer in English.\n"_s;
        settings.reasoningEffort = ReasoningEffort::high;
        settings.responseVerbosity = ResponseVerbosity::low;
        return settings;
    };

    ASSERT_TRUE(stream(streamer, conversation).answer.value());
    ASSERT_EQ(backend.requests().size(), 1);
    const FakeBackend::Request request = backend.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, endpoint);
    const QByteArray key = "tarnwick-gpt-5.5-6f9619ff-8b86-d011-b42d-00c04fc964ff";
    const QList<QPair<QByteArray, QByteArray>> expectedHeaders {{"Content-Type", "application/json"},
        {"Accept", "text/event-stream"}, {"Authorization", "Bearer dev-token"}, {"conversation_id", key},
        {"session_id", key}};
    // Headers that are not expected are ignored, as the network layer may add its own. The others
    // are kept in the order of the request, so a missing, repeated or reordered one makes the
    // lists differ.
    QList<QPair<QByteArray, QByteArray>> sent;
    for (const auto& header : request.headers) {
        for (const auto& expected : expectedHeaders) {
            if (header.first.compare(expected.first, Qt::CaseInsensitive) == 0)
                sent.append({expected.first, header.second});
        }
    }
    EXPECT_EQ(sent, expectedHeaders);
    // Compared byte for byte, so the order of the JSON keys counts too. trimmed() drops the white
    // space around the stored text, such as a newline at its end.
    EXPECT_EQ(request.body, fixtureFile("request-body.json").trimmed());
}

// What the server answers to each attempt (the last script answers every further attempt) and
// what the caller ends with.
struct RetryCase {
    const char* name;
    QList<FakeBackend::Script> scripts;
    // Counts every request that reached the server, including one that is repeated without the
    // retry callback.
    qsizetype requests;
    // Kept apart from the number of requests because a 401 causes a second request without a
    // "retry" entry.
    bool retried;
    std::optional<QString> text; // the answer, or else
    QString error; // the error's text
};

class ResponsesClientRetryTest : public ResponsesClientTest, public ::testing::WithParamInterface<RetryCase> { };

TEST_P(ResponsesClientRetryTest, RetriesAtMostOnce)
{
    const RetryCase& row = GetParam();
    // Scripts are registered in the order of the attempts; a row with a single script gets the
    // same answer both times.
    for (const FakeBackend::Script& script : row.scripts)
        backend.on("POST", endpoint, script);
    const Streaming run = stream();
    EXPECT_EQ(backend.requests().size(), row.requests);
    EXPECT_EQ(run.calls.count(u"retry"_s), row.retried ? 1 : 0);
    if (row.text) {
        ASSERT_TRUE(run.answer.value()) << run.answer.errorText().toStdString();
        EXPECT_EQ(run.answer.value()->text, *row.text);
        // Looks at the last entry only, because a failed first attempt may have left entries of
        // its own.
        EXPECT_EQ(run.calls.last(), u"delta:"_s + *row.text) << "the second attempt's deltas follow the retry";
    } else {
        EXPECT_FALSE(run.answer.value());
        EXPECT_EQ(run.answer.errorText(), row.error);
    }
}

// A null quota is accepted: the code alone makes this a quota refusal, only without a snapshot.
const QByteArray quotaNull = R"({"error":{"code":"quota_exceeded","message":"No tokens left"},"quota":null})";
const QByteArray quotaOtherCode = R"({"error":{"code":"rate_limited"},"quota":null})";
// Has the right code, but reset_at is absent from the quota, so it is handled as a plain HTTP
// error.
const QByteArray quotaIncomplete
    = R"({"error":{"code":"quota_exceeded"},"quota":{"tier":"free","limit":10,"used":10,"remaining":0,"period_key":"p"}})";
// The JSON breaks off after "quota":, so no code can be read from it and the raw body becomes the
// detail.
const QByteArray quotaMalformed = R"({"error":{"code":"quota_exceeded"},"quota":)";

// Most failures are tried twice with one "retry" between. A quota refusal ends after one request,
// so its "never" script must stay unused. A 401 leads to a second request without the callback.
// The body "one\ntwo\r\nthree" comes out as "onetwothree", since lines are joined without their
// terminators. A 200 answer holding HTML has no event lines and therefore ends as an incomplete
// stream, not as an HTTP error.
INSTANTIATE_TEST_SUITE_P(Failures, ResponsesClientRetryTest,
    ::testing::Values(RetryCase {"serverErrorThenSuccess",
                          {FakeBackend::respond(500, "boom"), completedStream({"second"})}, 2, true, u"second"_s, {}},
        RetryCase {"serverErrorTwice", {FakeBackend::respond(500, "boom")}, 2, true, std::nullopt,
            u"Tarnwick request failed with HTTP 500: boom"_s},
        RetryCase {"unauthorizedTwice", {FakeBackend::respond(401, "expired")}, 2, false, std::nullopt,
            u"Tarnwick request failed with HTTP 401: expired"_s},
        RetryCase {"quotaExceeded", {FakeBackend::respond(402, quotaNull), completedStream({"never"})}, 1, false,
            std::nullopt, u"Your Tarnwick token quota has been reached."_s},
        RetryCase {"paymentRequiredForAnotherReason", {FakeBackend::respond(402, quotaOtherCode)}, 2, true,
            std::nullopt, u"Tarnwick request failed with HTTP 402: "_s + QString::fromUtf8(quotaOtherCode)},
        RetryCase {"quotaPayloadIncomplete", {FakeBackend::respond(402, quotaIncomplete)}, 2, true, std::nullopt,
            u"Tarnwick request failed with HTTP 402: "_s + QString::fromUtf8(quotaIncomplete)},
        RetryCase {"quotaPayloadMalformed", {FakeBackend::respond(402, quotaMalformed)}, 2, true, std::nullopt,
            u"Tarnwick request failed with HTTP 402: "_s + QString::fromUtf8(quotaMalformed)},
        RetryCase {"errorBodyOverThreeLines", {FakeBackend::respond(503, "one\ntwo\r\nthree", "text/plain")}, 2, true,
            std::nullopt, u"Tarnwick request failed with HTTP 503: onetwothree"_s},
        RetryCase {"proxyErrorPage",
            {FakeBackend::respond(502,
                "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 Bad "
                "Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n",
                "text/html")},
            2, true, std::nullopt, u"Tarnwick request failed with HTTP 502: Bad Gateway"_s},
        RetryCase {"errorEventThenSuccess",
            {{FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"error","message":"Overloaded"})")},
                completedStream({"fine"})},
            2, true, u"fine"_s, {}},
        RetryCase {"notJSONTwice",
            {{FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.output_text.delta",)")}}, 2, true,
            std::nullopt, u"The data couldn't be read because it isn't in the correct format."_s},
        RetryCase {"incompleteTwice",
            {{FakeBackend::eventStreamHead(),
                FakeBackend::event(R"({"type":"response.output_text.delta","delta":"x"})")}},
            2, true, std::nullopt, u"Tarnwick streaming response ended before completion."_s},
        RetryCase {"emptyBodyTwice", {FakeBackend::respond(200, {}, "text/event-stream")}, 2, true, std::nullopt,
            u"Tarnwick streaming response ended before completion."_s},
        RetryCase {"notAnEventStream", {FakeBackend::respond(200, "<html><body>Hello</body></html>\n", "text/html")}, 2,
            true, std::nullopt, u"Tarnwick streaming response ended before completion."_s},
        RetryCase {"completedWithoutText",
            {{FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.completed"})")}}, 2, true,
            std::nullopt, u"The model response did not include text output."_s}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ResponsesClientTest, QuotaRefusalCarriesTheSnapshot)
{
    // 5000000000 does not fit into 32 bits, so the counts have to be 64 bits wide. The unknown key
    // "extra" must not make the snapshot unreadable.
    backend.on("POST", endpoint,
        FakeBackend::respond(402,
            R"({"error":{"code":"quota_exceeded"},"quota":{"tier":"free","limit":5000000000,"used":5000000000,)"
            R"("remaining":0,"period_key":"2025-06","reset_at":"2025-07-01T00:00:00Z","extra":true}})"));
    const Streaming run = stream();
    const auto error = run.answer.errorAs<ResponsesClientError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ResponsesClientError::Kind::quotaExceeded);
    EXPECT_EQ(error->quota(),
        (TarnwickQuotaSnapshot {u"free"_s, 5000000000, 5000000000, 0, u"2025-06"_s, u"2025-07-01T00:00:00Z"_s}));
    EXPECT_FALSE(run.calls.contains(u"retry"_s));

    // The first script has served its request, so the next run gets this one.
    backend.on("POST", endpoint, FakeBackend::respond(402, quotaNull));
    const Streaming withoutQuota = stream();
    ASSERT_TRUE(withoutQuota.answer.errorAs<ResponsesClientError>());
    EXPECT_EQ(withoutQuota.answer.errorAs<ResponsesClientError>()->quota(), std::nullopt);
}

TEST_F(ResponsesClientTest, ARedirectFailsWithItsStatusAndIsNeverFollowed)
{
    // A second server makes a followed redirect visible: it would record a request, and the answer
    // would be "leaked".
    FakeBackend elsewhere;
    elsewhere.on("POST", endpoint, completedStream({"leaked"}));
    const QByteArray target = elsewhere.baseURL().resolved(QUrl(QString::fromUtf8(endpoint))).toEncoded();
    backend.on("POST", endpoint, {FakeBackend::Head {302, {{"Location", target}}}, FakeBackend::Body {"moved"}});
    const Streaming run = stream();
    const auto error = run.answer.errorAs<ResponsesClientError>();
    ASSERT_TRUE(error) << run.answer.errorText().toStdString();
    EXPECT_EQ(error->kind(), ResponsesClientError::Kind::httpError);
    EXPECT_EQ(run.answer.errorText(), u"Tarnwick request failed with HTTP 302: moved"_s);
    // The 302 is treated like other HTTP errors: the same address is tried once more, which makes
    // the two requests counted below.
    EXPECT_EQ(run.calls, QStringList {u"retry"_s});
    EXPECT_EQ(backend.requests().size(), 2);
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the bearer token and the conversation stay with the backend";
}

TEST_F(ResponsesClientTest, AnErrorBodyEchoingTheTokenIsRedacted)
{
    ResponsesClient streamer = client();
    // A token of its own, so that the echoed one can be told apart from other text. Only the token
    // is replaced; "Bearer" and the rest of the body stay.
    streamer.config.developmentAccessToken = u"secret-access-token"_s;
    backend.on("POST", endpoint,
        FakeBackend::respond(400, R"({"error":"bad header: Bearer secret-access-token"})", "application/json"));
    const Streaming run = stream(streamer, session());
    EXPECT_EQ(run.answer.errorText(),
        u"Tarnwick request failed with HTTP 400: {\"error\":\"bad header: Bearer [redacted]\"}"_s);
}

TEST_F(ResponsesClientTest, ALongErrorBodyIsCutAtACharacterBoundary)
{
    // Two-byte characters after one byte: the cut falls in the middle of one.
    const QByteArray body = "x" + QString(maxAnswerTextBytes, u'é').toUtf8();
    backend.on("POST", endpoint, FakeBackend::respond(500, body, "text/plain"));
    const Streaming run = stream();
    // Worked with a limit of 10 bytes: "x" and four "é" take 9, and the tenth byte is the first
    // half of a fifth "é". That half is dropped, leaving (10 - 1) / 2 = 4 characters and no
    // replacement character at the end.
    EXPECT_EQ(run.answer.errorText(),
        u"Tarnwick request failed with HTTP 500: x"_s + QString((maxAnswerTextBytes - 1) / 2, u'é'));
}

TEST_F(ResponsesClientTest, ALineThatNeverEndsIsGivenUpAndRetriedOnce)
{
    // With "data: " in front the line is 6 bytes over the limit and has no terminator. The Hold is
    // never released, so the failure can only come from the length and not from the end of the
    // stream.
    backend.on("POST", endpoint,
        {FakeBackend::eventStreamHead(), FakeBackend::Body {"data: " + QByteArray(LineSplitter::maxLineBytes, 'x')},
            FakeBackend::Hold {"never"}});
    const Streaming run = stream();
    EXPECT_TRUE(run.answer.failedWith<LineTooLongError>()) << run.answer.errorText().toStdString();
    EXPECT_EQ(run.answer.errorText(), u"The Tarnwick response contained a line longer than 16 MB."_s);
    EXPECT_EQ(run.calls, QStringList {u"retry"_s});
    EXPECT_EQ(backend.requests().size(), 2);
    // Both attempts must close their connection instead of leaving it open. The server may notice
    // this only after the task has ended, hence the further wait.
    test::spinUntil([&] { return backend.clientWentAway(0) && backend.clientWentAway(1); });
}

TEST_F(ResponsesClientTest, AResetMidStreamIsRetriedAfterItsDeltas)
{
    // The Hold keeps the reset back until the test has seen "part"; otherwise the connection could
    // break before the delta was read.
    backend.on("POST", endpoint,
        {FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.output_text.delta","delta":"part"})"),
            FakeBackend::Hold {"cut"}, FakeBackend::Reset {}});
    backend.on("POST", endpoint, completedStream({"whole"}));
    Streaming run;
    start(run, client(), session());
    test::spinUntil([&run] { return run.calls.contains(u"delta:part"_s); });
    backend.release("cut");
    test::spinUntil([&run] { return run.answer.done(); });
    ASSERT_TRUE(run.answer.value()) << run.answer.errorText().toStdString();
    // The second attempt starts with empty text, so the result is "whole" and not "partwhole". The
    // caller has already been given "part", and the "retry" entry marks where the new answer
    // begins.
    EXPECT_EQ(run.answer.value()->text, u"whole"_s);
    EXPECT_EQ(run.calls, (QStringList {u"delta:part"_s, u"retry"_s, u"activity:Thinking"_s, u"delta:whole"_s}));
    EXPECT_EQ(backend.requests().size(), 2);
}

TEST_F(ResponsesClientTest, ATimeOutWhileWaitingForLinesIsRetriedOnce)
{
    backend.on("POST", endpoint, {FakeBackend::eventStreamHead(), FakeBackend::Hold {"never"}});
    ResponsesClient streamer = client();
    // Wraps the default transport and changes the request on its way, so the time limit applies to
    // both attempts. The headers arrive at once and then nothing more does, so the run times out
    // while waiting for lines.
    streamer.transport = [](URLRequest request, std::stop_token stop) {
        // Long enough that a loaded machine still gets the request on the wire before it fires.
        request.request.setTransferTimeout(1000);
        return defaultTransport()(std::move(request), std::move(stop));
    };
    const Streaming run = stream(streamer, session());
    EXPECT_TRUE(run.answer.failedWith<NetworkError>());
    EXPECT_EQ(run.answer.errorText(), u"The request timed out."_s);
    EXPECT_EQ(run.calls, QStringList {u"retry"_s});
    EXPECT_EQ(backend.requests().size(), 2);
}

// The co_return is never reached, but it makes this function a coroutine. Without it the exception
// would leave the call itself instead of being stored in the task and thrown when that is awaited.
QCoro::Task<QString> failingToken(int* calls)
{
    ++*calls;
    throw std::runtime_error("The sign-in could not be renewed.");
    co_return {};
}

TEST_F(ResponsesClientTest, ATokenFailureIsRetriedOnce)
{
    int calls = 0;
    ResponsesClient streamer = client();
    // The lambda is not a coroutine; it only passes the pointer on, so the task does not depend on
    // the lambda's captures. The counter must outlive the run.
    streamer.accessTokenProvider = [&calls](AppConfig, std::stop_token) { return failingToken(&calls); };
    const Streaming run = stream(streamer, session());
    EXPECT_EQ(run.answer.errorText(), u"The sign-in could not be renewed."_s);
    // The provider is asked again for the second attempt, and neither attempt gets as far as a
    // request.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(backend.requests().size(), 0);
}

struct MissingDataCase {
    const char* name;
    QByteArray content; // null: no file at all
};

class ResponsesClientMissingData : public ResponsesClientTest,
                                   public ::testing::WithParamInterface<MissingDataCase> { };

TEST_P(ResponsesClientMissingData, StopsBeforeAnythingIsSent)
{
    // This script would let the run succeed, so a request sent by mistake shows up as an answer
    // and not just as some other error.
    backend.on("POST", endpoint, completedStream({"never"}));
    ConversationSession conversation = session();
    const auto empty = fixture.attachment(Kind::file, u"empty.txt"_s, u"text/plain"_s, GetParam().content);
    conversation.attachments.append(empty);
    conversation.messages.append(ConversationFixture::attachmentMessage(empty));
    const Streaming run = stream(client(), conversation);
    EXPECT_EQ(run.answer.errorText(), u"Attachment data is not available."_s);
    // No "retry" entry either: missing data is final, unlike the token failure above.
    EXPECT_TRUE(run.calls.isEmpty());
    EXPECT_EQ(backend.requests().size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Attachments, ResponsesClientMissingData,
    ::testing::Values(MissingDataCase {"noFile", QByteArray()}, MissingDataCase {"emptyFile", QByteArray("")}),
    test::CaseName());

TEST_F(ResponsesClientTest, StopWhileStreamingClosesTheConnectionWithoutRetry)
{
    backend.on("POST", endpoint,
        {FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.output_text.delta","delta":"Hel"})"),
            FakeBackend::Hold {"never"}});
    // The stop comes only after the first delta has arrived, so it is certain to hit an open
    // stream. The never-released Hold keeps the server from ending that stream first.
    std::stop_source stop;
    Streaming run;
    start(run, client(), session(), stop.get_token());
    test::spinUntil([&run] { return run.calls.contains(u"delta:Hel"_s); });
    stop.request_stop();
    // Waits for two things, since the end of the task and the server noticing the closed
    // connection need not coincide.
    test::spinUntil([&] { return run.answer.done() && backend.clientWentAway(0); });
    EXPECT_TRUE(run.answer.failedWith<CancellationError>()) << run.answer.errorText().toStdString();
    // Stopping ends the run as a cancellation and not as a failure, so there is no "retry" entry
    // and no second request.
    EXPECT_EQ(run.calls, QStringList {u"delta:Hel"_s});
    EXPECT_EQ(backend.requests().size(), 1);
}

// The wait is far longer than the test should take, so the run can end promptly only if the stop
// token is passed through to sleepFor().
QCoro::Task<QString> tokenAfterALongWait(AppConfig config, std::stop_token stop)
{
    co_await sleepFor(std::chrono::minutes(1), stop);
    co_return config.developmentAccessToken;
}

// No script is registered because no request may arrive. The stop is requested before the loop is
// spun for the result, while the token is still awaited.
TEST_F(ResponsesClientTest, StopWhileWaitingForTheTokenSendsNothing)
{
    ResponsesClient streamer = client();
    streamer.accessTokenProvider = &tokenAfterALongWait;
    std::stop_source stop;
    Streaming run;
    start(run, streamer, session(), stop.get_token());
    stop.request_stop();
    test::spinUntil([&run] { return run.answer.done(); });
    EXPECT_TRUE(run.answer.failedWith<CancellationError>());
    EXPECT_TRUE(run.calls.isEmpty());
    EXPECT_EQ(backend.requests().size(), 0);
}

TEST_F(ResponsesClientTest, ToleratesOddLinesAndReplacesInvalidUTF8)
{
    // 1e30 and -9.9e18 lie outside the 64-bit range, so this usage sets nothing, but the event
    // still gives its headline. The lone 0xFF becomes U+FFFD while the valid "é" beside it stays.
    // The last line has no terminator, so its completion and its count of 12 are seen only if the
    // rest is read when the body ends.
    backend.on("POST", endpoint,
        {FakeBackend::eventStreamHead(), FakeBackend::Body {": keep-alive\r\n\r\n"}, FakeBackend::event("[1,2,3]"),
            FakeBackend::event(R"("just a string")"), FakeBackend::event(R"({"type":12,"delta":"no"})"),
            FakeBackend::event(
                R"({"type":"response.in_progress","usage":{"input_tokens":1e30,"input_tokens_details":{"cached_tokens":-9.9e18}}})"),
            FakeBackend::event("{\"type\":\"response.output_text.delta\",\"delta\":\"caf\xc3\xa9 \xff!\"}"),
            FakeBackend::Body {R"(data: {"type":"response.completed","usage":{"input_tokens":"12"}})"}});
    const Streaming run = stream();
    ASSERT_TRUE(run.answer.value()) << run.answer.errorText().toStdString();
    EXPECT_EQ(run.answer.value()->text, u"café \uFFFD!"_s);
    EXPECT_EQ(run.answer.value()->inputTokens, 12) << "the unterminated last line counts";
    // The only cached count in the stream did not convert, so the value is absent and not 0.
    EXPECT_EQ(run.answer.value()->cachedInputTokens, std::nullopt);
    EXPECT_EQ(run.calls, (QStringList {u"activity:Thinking"_s, u"delta:café \uFFFD!"_s}));
}

} // namespace
} // namespace tarnwick
