#pragma once

#include "model/ConversationAttachment.h"
#include "model/ConversationSession.h"
#include "model/TarnwickSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

// The body of a responses request, in the Responses API's format. Only ever encoded: keys are
// written in the order of the fields, and an absent optional is left out. Data URLs stay ASCII
// bytes from the file to the body, since attachments make up nearly all of a request.

struct ResponsesRequestContentItem {
    QString type; // "input_text", "output_text", "input_image" or "input_file"
    std::optional<QString> text;
    std::optional<QByteArray> imageURL;
    std::optional<QString> detail;
    std::optional<QString> filename;
    std::optional<QByteArray> fileData;

    bool operator==(const ResponsesRequestContentItem&) const = default;
};

struct ResponsesRequestInputMessage {
    QString role;
    QList<ResponsesRequestContentItem> content;

    bool operator==(const ResponsesRequestInputMessage&) const = default;
};

struct ResponsesRequestReasoning {
    QString effort;
};

struct ResponsesRequestText {
    QString verbosity;
};

struct ResponsesRequestTool {
    QString type;
};

struct ResponsesRequestBody {
    QString model;
    bool store = false;
    bool stream = true;
    QString promptCacheKey;
    std::optional<QString> promptCacheRetention;
    QString instructions;
    ResponsesRequestReasoning reasoning;
    ResponsesRequestText text;
    QList<ResponsesRequestInputMessage> input;
    std::optional<QList<ResponsesRequestTool>> tools;
    std::optional<QString> toolChoice;

    // Compact JSON.
    QByteArray encoded() const;
};

// "tarnwick-", the model's identifier, "-" and the conversation's identifier in lower case: the
// same for every request of a conversation while its model stays.
QString conversationKey(const ConversationSession& session);

// The body for `session` (without the turn being answered) and `question` (that turn's text for
// the model) with the given preferences.
ResponsesRequestBody makeRequestBody(const ConversationSession& session, const QString& question, bool webSearchEnabled,
    const TarnwickSettings& settings);

// Every message as an input message, attachments inline, then `question` as the last user message.
QList<ResponsesRequestInputMessage> makeInput(const ConversationSession& session, const QString& question);

// A label item naming the attachment, then the attachment itself as a data URL.
QList<ResponsesRequestContentItem> attachmentContentItems(const ConversationAttachment& attachment);

// "data:", the normalised media type, ";base64," and the file's whole content in Base64. Throws
// ResponsesClientError::attachmentDataUnavailable for no file or an empty one, and
// std::runtime_error naming the file when it cannot be read.
QByteArray dataURLString(const ConversationAttachment& attachment);

} // namespace tarnwick
