// A responses request whose token the backend no longer knows, against the session's Secret
// Service and the fake backend: the stored token is dropped, renewed once, and the request sent again.
#include "AuthStoreFixture.h"
#include "backend/ResponsesClient.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::FakeBackend;

const QByteArray endpoint = "/v1/responses";

// A complete answer whose only text is "Hi": one delta, then the event that ends the response.
FakeBackend::Script answerStream()
{
    return {FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.output_text.delta","delta":"Hi"})"),
        FakeBackend::event(R"({"type":"response.completed"})")};
}

// SetUp stores a state with the access token "stale-access" and scripts the refresh answer. Each
// test scripts the responses endpoint before it calls stream(), then compares the requests the
// backend saw.
class ResponsesTokenRenewal : public ::testing::Test, public test::AuthStoreFixture {
protected:
    void SetUp() override
    {
        // Valid for an hour yet: only the backend's refusal makes it stale.
        storeState({u"dev-1"_s, u"secret-1"_s, u"stale-access"_s, u"old-refresh"_s, time.now.addingSeconds(3600)});
        backend.on(
            "POST", "/auth/refresh", FakeBackend::respond(200, tokenAnswer("fresh-access", "new-refresh", 3600)));
    }

    test::StartedTask<StreamedResponse> stream()
    {
        // The lambdas keep this plain pointer, so the fixture's store has to outlive the request.
        TarnwickAuthStore* const tokens = store.get();
        const ResponsesClient client {config(), [] { return TarnwickSettings {}; },
            [tokens](AppConfig appConfig, std::stop_token stop) {
                return tokens->accessToken(std::move(appConfig), std::move(stop));
            },
            [tokens](AppConfig appConfig, QString rejected, std::stop_token stop) {
                // The refused token is passed along with the renewal, so the store knows which
                // token the backend turned down.
                return tokens->renewedAccessToken(std::move(appConfig), std::move(rejected), std::move(stop));
            }};
        const ConversationSession session {QUuid::createUuid(), std::nullopt, TarnwickModel::gpt54Mini, {}, {}};
        // The callbacks discard what they get, since the tests look only at the finished response
        // or its error.
        return test::finishTask(client.streamResponse(
            session, u"Question?"_s, false, [](const QString&) {}, [](const QString&) {}, [] {}, {}));
    }

    // Lists the requests in order as path, space and Authorization header. The refresh request has
    // no such header, so its entry ends in the space: "/auth/refresh ".
    QList<QByteArray> requestLines() const
    {
        QList<QByteArray> lines;
        for (const auto& request : backend.requests())
            lines.append(request.path + ' ' + request.header("Authorization"));
        return lines;
    }
};

TEST_F(ResponsesTokenRenewal, ARefusedTokenIsRenewedOnceAndTheRequestSentAgain)
{
    // Scripts for the same path are used in the order they were added: the first send is refused
    // and the second gets the stream.
    backend.on("POST", endpoint, FakeBackend::respond(401, R"({"error":{"code":"invalid_token"}})"));
    backend.on("POST", endpoint, answerStream());

    const test::StartedTask<StreamedResponse> answer = stream();
    // An assertion that ends the test, because the next check dereferences the value.
    ASSERT_TRUE(answer.value()) << answer.errorText().toStdString();
    EXPECT_EQ(answer.value()->text, u"Hi"_s);
    EXPECT_EQ(requestLines(),
        (QList<QByteArray> {endpoint + " Bearer stale-access", "/auth/refresh ", endpoint + " Bearer fresh-access"}));
    // The renewed token has to be stored as well as used, or the next request would start with the
    // stale one.
    EXPECT_EQ(storedState()->accessToken, u"fresh-access"_s);
}

TEST_F(ResponsesTokenRenewal, ASecondRefusalIsTheError)
{
    // This one script answers both sends, so the retry with the fresh token is refused too. The
    // error then carries the plain text body, and no second refresh follows.
    backend.on("POST", endpoint, FakeBackend::respond(401, "unknown token", "text/plain"));

    const test::StartedTask<StreamedResponse> answer = stream();
    EXPECT_FALSE(answer.value());
    EXPECT_EQ(answer.errorText(), u"Tarnwick request failed with HTTP 401: unknown token"_s);
    EXPECT_EQ(requestLines(),
        (QList<QByteArray> {endpoint + " Bearer stale-access", "/auth/refresh ", endpoint + " Bearer fresh-access"}))
        << "renewed once, sent twice";
}

} // namespace
} // namespace tarnwick
