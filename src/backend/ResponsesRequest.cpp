/*
 * Turns a conversation, a new question and the user's settings into the JSON bytes of a request.
 * makeRequestBody() fills in the simple fields and lets makeInput() walk the messages, which reads
 * attached files from disk on the way. Failures with attachments therefore surface while the body
 * is made, before encoded() is called. encoded() builds one ordered JSON tree through the nested
 * toJson() methods and dumps it.
 */
#include "backend/ResponsesRequest.h"

#include "backend/ResponsesClientError.h"
#include "model/AttachmentMIMEType.h"
#include "model/TarnwickModelCatalog.h"
#include "support/RegularFile.h"

#include <QHash>

#include <limits>
#include <stdexcept>

namespace tarnwick {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

void putIfPresent(nlohmann::ordered_json& json, const char* key, const std::optional<QString>& value)
{
    // An absent value leaves the key out instead of writing null, while a present but empty string
    // is still written.
    if (value)
        json[key] = utf8(*value);
}

ResponsesRequestContentItem textItem(const QString& type, const QString& text)
{
    return {type, text, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

ResponsesRequestContentItem inputText(const QString& text)
{
    return textItem(QStringLiteral("input_text"), text);
}

// The whole file; a FIFO or device is refused rather than read, which could block forever.
QByteArray readWholeFile(const QString& path)
{
    RegularFile file(path);
    std::optional<QByteArray> content = file.readAtMost(std::numeric_limits<qint64>::max());
    // No value means that the read failed. An empty file passes through here and is turned down by
    // dataURLString().
    if (!content)
        throw std::runtime_error(file.errorText().toStdString());
    return std::move(*content);
}

} // namespace

nlohmann::ordered_json ResponsesRequestContentItem::toJson() const
{
    nlohmann::ordered_json json;
    json["type"] = utf8(type);
    putIfPresent(json, "text", text);
    putIfPresent(json, "image_url", imageURL);
    putIfPresent(json, "detail", detail);
    putIfPresent(json, "filename", filename);
    putIfPresent(json, "file_data", fileData);
    return json;
}

nlohmann::ordered_json ResponsesRequestInputMessage::toJson() const
{
    nlohmann::ordered_json json;
    json["role"] = utf8(role);
    json["content"] = nlohmann::ordered_json::array();
    for (const ResponsesRequestContentItem& item : content)
        json["content"].push_back(item.toJson());
    return json;
}

nlohmann::ordered_json ResponsesRequestBody::toJson() const
{
    // The ordered JSON type keeps insertion order, so the order of these assignments is the order
    // of the keys in the body.
    nlohmann::ordered_json json;
    json["model"] = utf8(model);
    json["store"] = store;
    json["stream"] = stream;
    json["prompt_cache_key"] = utf8(promptCacheKey);
    putIfPresent(json, "prompt_cache_retention", promptCacheRetention);
    json["instructions"] = utf8(instructions);
    // A braced list whose one element is a key and value pair becomes an object, here {"effort":
    // ...}, not an array.
    json["reasoning"] = {{"effort", utf8(reasoning.effort)}};
    json["text"] = {{"verbosity", utf8(text.verbosity)}};
    json["input"] = nlohmann::ordered_json::array();
    for (const ResponsesRequestInputMessage& message : input)
        json["input"].push_back(message.toJson());
    // An absent list omits the key, whereas a present but empty one would be written as [].
    if (tools) {
        json["tools"] = nlohmann::ordered_json::array();
        for (const ResponsesRequestTool& tool : *tools)
            json["tools"].push_back({{"type", utf8(tool.type)}});
    }
    putIfPresent(json, "tool_choice", toolChoice);
    return json;
}

QByteArray ResponsesRequestBody::encoded() const
{
    // dump() throws on text that is not valid UTF-8, which is why the values are converted with
    // utf8() on their way into the tree.
    return QByteArray::fromStdString(toJson().dump());
}

QString conversationKey(const ConversationSession& session)
{
    return QStringLiteral("tarnwick-") + rawValue(session.model) + u'-'
        + session.id.toString(QUuid::WithoutBraces).toLower();
}

ResponsesRequestBody makeRequestBody(const ConversationSession& session, const QString& question, bool webSearchEnabled,
    const TarnwickSettings& settings)
{
    ResponsesRequestBody body;
    body.model = rawValue(session.model);
    body.promptCacheKey = conversationKey(session);
    // For other models the field stays absent, and toJson() then leaves its key out.
    if (TarnwickModelCatalog::metadata(session.model).supportsExtendedPromptCacheRetention)
        body.promptCacheRetention = QStringLiteral("24h");
    body.instructions = settings.instructions(session.hasReferencedAttachments());
    body.reasoning.effort = rawValue(settings.reasoningEffort);
    body.text.verbosity = rawValue(settings.responseVerbosity);
    body.input = makeInput(session, question);
    if (webSearchEnabled) {
        body.tools = QList<ResponsesRequestTool> {{QStringLiteral("web_search")}};
        body.toolChoice = QStringLiteral("auto");
    }
    return body;
}

QList<ResponsesRequestInputMessage> makeInput(const ConversationSession& session, const QString& question)
{
    // The map points into session.attachments, which stays unchanged during this call. If two
    // attachments share an id, the later one replaces the earlier.
    QHash<QUuid, const ConversationAttachment*> attachmentsByID;
    for (const ConversationAttachment& attachment : session.attachments)
        attachmentsByID.insert(attachment.id, &attachment);

    QList<ResponsesRequestInputMessage> input;
    for (const ConversationMessage& message : session.messages) {
        // The fallback applies only when modelText is absent; a present but empty one is used as
        // it is.
        const QString modelText = message.modelText.value_or(message.text);
        if (!message.attachmentID) {
            // The API expects earlier answers of the model as "output_text" and what was said to
            // it as "input_text".
            const bool isAssistant = message.role == ConversationRole::assistant;
            input.append({rawValue(message.role),
                {textItem(isAssistant ? QStringLiteral("output_text") : QStringLiteral("input_text"), modelText)}});
            continue;
        }
        // value() gives null for an unknown id. The message is then dropped whole, including any
        // text it has.
        const ConversationAttachment* attachment = attachmentsByID.value(*message.attachmentID);
        if (!attachment)
            continue;
        ResponsesRequestInputMessage attached {QStringLiteral("user"), {}};
        // Trimming only decides whether there is text to send: "  " adds no item, while " a " is
        // sent with its spaces.
        if (!modelText.trimmed().isEmpty())
            attached.content.append(inputText(modelText));
        attached.content.append(attachmentContentItems(*attachment));
        input.append(std::move(attached));
    }
    // The session does not hold this turn yet, so it is added here, after the history.
    input.append({QStringLiteral("user"), {inputText(question)}});
    return input;
}

QList<ResponsesRequestContentItem> attachmentContentItems(const ConversationAttachment& attachment)
{
    // Both kinds need the data, so a missing or unreadable file throws before an item is built.
    const QString dataURL = dataURLString(attachment);
    if (attachment.kind == ConversationAttachment::Kind::image) {
        return {inputText(QStringLiteral("Image attachment: ") + attachment.filename),
            {QStringLiteral("input_image"), std::nullopt, dataURL, QStringLiteral("auto"), std::nullopt, std::nullopt}};
    }
    return {inputText(QStringLiteral("File attachment: ") + attachment.filename),
        {QStringLiteral("input_file"), std::nullopt, std::nullopt, std::nullopt, attachment.filename, dataURL}};
}

QString dataURLString(const ConversationAttachment& attachment)
{
    if (!attachment.localFileURL)
        throw ResponsesClientError::attachmentDataUnavailable();
    const QByteArray content = readWholeFile(attachment.localFileURL->toLocalFile());
    // An attachment without content is refused like one without a file. Otherwise the two bytes
    // "Hi" with the normalised type text/plain become "data:text/plain;base64,SGk=".
    if (content.isEmpty())
        throw ResponsesClientError::attachmentDataUnavailable();
    return QStringLiteral("data:") + AttachmentMIMEType::normalized(attachment.filename, attachment.mimeType)
        + QStringLiteral(";base64,") + QString::fromLatin1(content.toBase64());
}

} // namespace tarnwick
