#pragma once

#include "backend/ResponsesRequestBody.h"
#include "backend/ResponsesTransport.h"
#include "backend/StreamedResponse.h"
#include "model/AppConfig.h"
#include "model/ConversationSession.h"
#include "model/TarnwickSettings.h"

#include <QCoroTask>

#include <functional>
#include <stop_token>

namespace tarnwick {

// Streams one answer for a conversation from the backend's responses endpoint, retrying a failed
// attempt at most once. A value: the chat engine builds a new one at every send.
struct ResponsesClient {
    using SettingsProvider = std::function<TarnwickSettings()>;
    // The bearer token; may fail. A stop of the token ends the wait for it.
    using AccessTokenProvider = std::function<QCoro::Task<QString>(AppConfig config, std::stop_token stop)>;
    // A new bearer token after the backend refused `rejected` (HTTP 401).
    using AccessTokenRenewer
        = std::function<QCoro::Task<QString>(AppConfig config, QString rejected, std::stop_token stop)>;
    using TextCallback = std::function<void(const QString& text)>;

    AppConfig config;
    // Called once per attempt for the current preferences.
    SettingsProvider settingsProvider;
    AccessTokenProvider accessTokenProvider = defaultAccessTokenProvider();
    AccessTokenRenewer accessTokenRenewer = defaultAccessTokenRenewer();
    ResponsesTransport transport = defaultTransport();

    // Streams the answer to `question` after `session` (which does not hold that turn yet). Every
    // headline and text delta is handed on in stream order, the headline of an event before its
    // delta; `onRetry` runs between a failed first attempt and the second. A refused token (HTTP 401)
    // is renewed once instead, and the request sent again with the new one. A stop aborts the
    // request at once and ends with CancellationError; other failures are ResponsesClientError,
    // NetworkError, json::DecodingError or the token provider's and the file system's errors.
    QCoro::Task<StreamedResponse> streamResponse(ConversationSession session, QString question, bool webSearchEnabled,
        TextCallback onDelta, TextCallback onActivity, std::function<void()> onRetry, std::stop_token stop) const;

    // Asks the shared auth store for the token.
    static AccessTokenProvider defaultAccessTokenProvider();
    // Asks the shared auth store to renew the refused token.
    static AccessTokenRenewer defaultAccessTokenRenewer();

    QUrl responsesEndpoint() const;
    // Reads the settings once.
    ResponsesRequestBody makeRequestBodyDTO(
        const ConversationSession& session, const QString& question, bool webSearchEnabled) const;
    // The POST with its headers and body, with the account requests' time-out; an attempt sets the
    // responses time-out before sending it.
    URLRequest makeRequest(const ConversationSession& session, const QString& question, bool webSearchEnabled,
        const QString& accessToken) const;
};

} // namespace tarnwick
