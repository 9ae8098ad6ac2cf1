/*
 * Sends a question to the backend and streams the answer, making at most two attempts. Each
 * attempt obtains a token, builds the request, and then either feeds the lines to a
 * ResponseStreamReader or turns the error body into an exception. streamWithOneRetry() decides
 * from that exception whether to stop, renew the token, try again or give up. A stop request takes
 * precedence over every other failure.
 */
#include "backend/ResponsesClient.h"

#include "backend/AnswerText.h"
#include "backend/QuotaExceededResponsePayload.h"
#include "backend/RefusedConfigurationError.h"
#include "backend/ResponseStreamReader.h"
#include "backend/ResponsesClientError.h"
#include "backend/ServiceRules.h"
#include "backend/TarnwickAuthStore.h"
#include "support/CancellationError.h"

#include <chrono>
#include <exception>

namespace tarnwick {

namespace {

int milliseconds(std::chrono::seconds duration)
{
    // The result fits an int for durations up to 2147483 seconds.
    return static_cast<int>(std::chrono::milliseconds(duration).count());
}

// Whether a failure that is not a stop is worth a second attempt: everything but an exhausted quota
// and missing attachment data. A transfer time-out is retried: only the token tells a stop.
bool isRetryable(const std::exception_ptr& failure)
{
    try {
        // Rethrowing is how the type of a stored exception can be examined; the handlers below
        // catch it again at once.
        std::rethrow_exception(failure);
    } catch (const ResponsesClientError& error) {
        // A status 500, broken JSON in the stream or an early end therefore gets a second attempt.
        return error.kind() != ResponsesClientError::Kind::quotaExceeded
            && error.kind() != ResponsesClientError::Kind::attachmentDataUnavailable;
    } catch (...) {
        return true;
    }
}

bool isCancellation(const std::exception_ptr& failure, const std::stop_token& stop)
{
    // The token is consulted as well, since a stop may surface as some other exception, such as a
    // failed transfer.
    return stop.stop_requested() || isCancellationError(failure);
}

QCoro::Task<StreamedResponse> readEventStream(ResponsesHTTPResponse response, ResponsesClient::TextCallback onDelta,
    ResponsesClient::TextCallback onActivity, std::stop_token stop)
{
    ResponseStreamReader reader;
    while (const auto line = co_await response.lines->nextLine(stop)) {
        // A stop may be requested while the line is awaited; checking here keeps callbacks from
        // running afterwards.
        throwIfStopped(stop);
        const StreamEvent event = reader.readLine(*line);
        if (event.activity)
            onActivity(*event.activity);
        if (event.delta)
            onDelta(*event.delta);
    }
    co_return reader.finish();
}

// The body, its lines joined without separators, as far as an error text can use it; dropping the
// rest stops the download.
QCoro::Task<QByteArray> readBody(ResponsesHTTPResponse response, std::stop_token stop)
{
    QByteArray body;
    // The limit is tested between lines, so the last line added may carry the body past it.
    while (body.size() < answerTextReadBytes) {
        const auto line = co_await response.lines->nextLine(stop);
        if (!line)
            break;
        body += *line;
    }
    co_return body;
}

bool isUnauthorized(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ResponsesClientError& error) {
        return error.kind() == ResponsesClientError::Kind::httpError && error.status() == 401;
    } catch (...) {
        return false;
    }
}

// Parameters are taken by value because a coroutine can outlive its caller's variables while
// suspended; a reference could dangle.
QCoro::Task<StreamedResponse> streamResponseAttempt(ResponsesClient client, ConversationSession session,
    QString question, bool webSearchEnabled, ResponsesClient::TextCallback onDelta,
    ResponsesClient::TextCallback onActivity, QString accessToken, std::stop_token stop)
{
    URLRequest request = client.makeRequest(session, question, webSearchEnabled, accessToken);
    // Replaces the general service time-out that makeRequest() has set.
    request.request.setTransferTimeout(milliseconds(responsesRequestTimeout));
    ResponsesHTTPResponse response = co_await client.transport(std::move(request), stop);
    throwIfStopped(stop);
    if (isSuccessStatus(response.statusCode))
        co_return co_await readEventStream(std::move(response), std::move(onDelta), std::move(onActivity), stop);
    // Copied out first, because the response is moved into readBody() on the next line and the
    // status is needed after that.
    const int status = response.statusCode;
    const QByteArray body = co_await readBody(std::move(response), stop);
    // A quota refusal gets its own kind, which isRetryable() excludes; as a plain HTTP error it
    // would be sent a second time.
    if (auto payload = quotaExceededPayload(status, body))
        throw ResponsesClientError::quotaExceeded(std::move(payload->quota));
    throw ResponsesClientError::httpError(status, answerText(body, {accessToken}));
}

QCoro::Task<StreamedResponse> streamWithOneRetry(ResponsesClient client, ConversationSession session, QString question,
    bool webSearchEnabled, ResponsesClient::TextCallback onDelta, ResponsesClient::TextCallback onActivity,
    std::function<void()> onRetry, std::stop_token stop)
{
    // No attempt at all: a second one would meet the same address.
    requireUsableBackend(client.config);
    // Holds the failure beyond the handler, since co_await is not allowed inside a catch block and
    // the second attempt has to await.
    std::exception_ptr failure;
    QString accessToken;
    try {
        // Inside the try, so failing to get a token also counts as the first attempt and can be
        // retried.
        accessToken = co_await client.accessTokenProvider(client.config, stop);
        throwIfStopped(stop);
        // These arguments are copied because a second attempt may need them; that one can move
        // them.
        co_return co_await streamResponseAttempt(
            client, session, question, webSearchEnabled, onDelta, onActivity, accessToken, stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (isCancellation(failure, stop))
        throw CancellationError();
    // A token the backend no longer knows is renewed once; a second refusal is the error.
    const bool unauthorized = isUnauthorized(failure);
    if (!unauthorized && !isRetryable(failure))
        std::rethrow_exception(failure);

    // A 401 arrives before any text is streamed, so there is nothing to tell the caller. After
    // other failures, deltas may already have been delivered, and the second attempt starts the
    // answer again from its beginning.
    if (!unauthorized)
        onRetry();
    // Catches a stop requested since the first check, including one made by onRetry itself.
    throwIfStopped(stop);
    try {
        if (unauthorized)
            accessToken = co_await client.accessTokenRenewer(client.config, accessToken, stop);
        else
            accessToken = co_await client.accessTokenProvider(client.config, stop);
        throwIfStopped(stop);
        co_return co_await streamResponseAttempt(std::move(client), std::move(session), std::move(question),
            webSearchEnabled, std::move(onDelta), std::move(onActivity), std::move(accessToken), stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (isCancellation(failure, stop))
        throw CancellationError();
    // Whatever the second attempt threw is what the caller sees; the first failure has been
    // overwritten.
    std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<StreamedResponse> ResponsesClient::streamResponse(ConversationSession session, QString question,
    bool webSearchEnabled, TextCallback onDelta, TextCallback onActivity, std::function<void()> onRetry,
    std::stop_token stop) const
{
    // Passes a copy of this client, so the object may be destroyed while the task is still
    // running.
    return streamWithOneRetry(*this, std::move(session), std::move(question), webSearchEnabled, std::move(onDelta),
        std::move(onActivity), std::move(onRetry), std::move(stop));
}

ResponsesClient::AccessTokenProvider ResponsesClient::defaultAccessTokenProvider()
{
    // The shared store is looked up when a token is requested, not when this function object is
    // created.
    return [](AppConfig appConfig, std::stop_token stop) {
        return TarnwickAuthStore::shared().accessToken(std::move(appConfig), std::move(stop));
    };
}

ResponsesClient::AccessTokenRenewer ResponsesClient::defaultAccessTokenRenewer()
{
    return [](AppConfig appConfig, QString rejected, std::stop_token stop) {
        return TarnwickAuthStore::shared().renewedAccessToken(
            std::move(appConfig), std::move(rejected), std::move(stop));
    };
}

QUrl ResponsesClient::responsesEndpoint() const
{
    // The qualified name reaches the free function, which the member of the same name hides here.
    return tarnwick::responsesEndpoint(config.tarnwickBaseURL);
}

ResponsesRequestBody ResponsesClient::makeRequestBodyDTO(
    const ConversationSession& session, const QString& question, bool webSearchEnabled) const
{
    // The settings are requested for each body, so a second attempt asks for them again.
    return makeRequestBody(session, question, webSearchEnabled, settingsProvider());
}

URLRequest ResponsesClient::makeRequest(const ConversationSession& session, const QString& question,
    bool webSearchEnabled, const QString& accessToken) const
{
    const QByteArray body = makeRequestBodyDTO(session, question, webSearchEnabled).encoded();
    const QByteArray key = conversationKey(session).toUtf8();
    QNetworkRequest request(responsesEndpoint());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setRawHeader("conversation_id", key);
    request.setRawHeader("session_id", key);
    request.setTransferTimeout(milliseconds(serviceRequestTimeout));
    return {request, "POST", body};
}

} // namespace tarnwick
