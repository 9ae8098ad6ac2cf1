/*
 * Collects what a request needs from the conversation and the settings, then writes it as JSON in
 * one pass, without a tree in between. makeRequestBody() gathers the fields, and makeInput()
 * resolves each message's attachment by id and loads its file. The loaded data stays in the body's
 * items until encoded() walks them, so a body with large attachments is large itself. The writer
 * gets its output strictly in call order, so each key must be followed by its value and each begin
 * by its end.
 */
#include "backend/ResponsesRequestBody.h"

#include "backend/ResponsesClientError.h"
#include "model/AttachmentMIMEType.h"
#include "model/TarnwickModelCatalog.h"
#include "support/JSONWriter.h"
#include "support/RegularFile.h"

#include <QHash>

#include <limits>
#include <stdexcept>

namespace tarnwick {

namespace {

// The member when the value is present.
template <typename Text> void writeIfPresent(JSONWriter& writer, QByteArrayView key, const std::optional<Text>& value)
{
    // Key and value are written together or not at all, since a key alone would break the JSON.
    // Text is a QString for plain text and a QByteArray for data URLs, so the writer must accept
    // both.
    if (value) {
        writer.key(key);
        writer.string(*value);
    }
}

// The fields that are present decide the shape: a text item gives
// {"type":"input_text","text":"hi"}, and an image item has image_url and detail instead of text.
void write(JSONWriter& writer, const ResponsesRequestContentItem& item)
{
    writer.beginObject();
    writer.key("type");
    writer.string(item.type);
    writeIfPresent(writer, "text", item.text);
    writeIfPresent(writer, "image_url", item.imageURL);
    writeIfPresent(writer, "detail", item.detail);
    writeIfPresent(writer, "filename", item.filename);
    writeIfPresent(writer, "file_data", item.fileData);
    writer.endObject();
}

void write(JSONWriter& writer, const ResponsesRequestInputMessage& message)
{
    writer.beginObject();
    writer.key("role");
    writer.string(message.role);
    writer.key("content");
    writer.beginArray();
    // Resolves to the overload for content items above. A message without items still gets an
    // empty array.
    for (const ResponsesRequestContentItem& item : message.content)
        write(writer, item);
    writer.endArray();
    writer.endObject();
}

// {"<key>":"<value>"}
void writeSingleMember(JSONWriter& writer, QByteArrayView key, const QString& value)
{
    writer.beginObject();
    writer.key(key);
    writer.string(value);
    writer.endObject();
}

ResponsesRequestContentItem textItem(const QString& type, const QString& text)
{
    // Initialises by position: the four empty values are the image URL, detail, file name and file
    // data. A field added to the struct in between would shift them.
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
    if (!content)
        throw std::runtime_error(file.errorText().toStdString());
    return std::move(*content);
}

} // namespace

QByteArray ResponsesRequestBody::encoded() const
{
    // The calls below fix the order of the keys, so moving one changes the bytes that are sent.
    JSONWriter writer;
    writer.beginObject();
    writer.key("model");
    writer.string(model);
    writer.key("store");
    writer.boolean(store);
    writer.key("stream");
    writer.boolean(stream);
    writer.key("prompt_cache_key");
    writer.string(promptCacheKey);
    writeIfPresent(writer, "prompt_cache_retention", promptCacheRetention);
    writer.key("instructions");
    writer.string(instructions);
    writer.key("reasoning");
    writeSingleMember(writer, "effort", reasoning.effort);
    writer.key("text");
    writeSingleMember(writer, "verbosity", text.verbosity);
    writer.key("input");
    writer.beginArray();
    for (const ResponsesRequestInputMessage& message : input)
        write(writer, message);
    writer.endArray();
    // Absent and empty differ: without a list there is no "tools" key, with an empty one there
    // would be [].
    if (tools) {
        writer.key("tools");
        writer.beginArray();
        for (const ResponsesRequestTool& tool : *tools)
            writeSingleMember(writer, "type", tool.type);
        writer.endArray();
    }
    writeIfPresent(writer, "tool_choice", toolChoice);
    writer.endObject();
    // Taken only once the outermost object is closed, so the bytes form a complete document.
    return writer.take();
}

QString conversationKey(const ConversationSession& session)
{
    // The model is part of the key, so a conversation that changes its model gets a different one.
    return QStringLiteral("tarnwick-") + rawValue(session.model) + u'-'
        + session.id.toString(QUuid::WithoutBraces).toLower();
}

ResponsesRequestBody makeRequestBody(const ConversationSession& session, const QString& question, bool webSearchEnabled,
    const TarnwickSettings& settings)
{
    ResponsesRequestBody body;
    body.model = rawValue(session.model);
    body.promptCacheKey = conversationKey(session);
    if (TarnwickModelCatalog::metadata(session.model).supportsExtendedPromptCacheRetention)
        body.promptCacheRetention = QStringLiteral("24h");
    body.instructions = settings.instructions(session.hasReferencedAttachments());
    body.reasoning.effort = rawValue(settings.reasoningEffort);
    body.text.verbosity = rawValue(settings.responseVerbosity);
    body.input = makeInput(session, question);
    // Tools and tool choice are set together, so a request without web search carries neither key.
    if (webSearchEnabled) {
        body.tools = QList<ResponsesRequestTool> {{QStringLiteral("web_search")}};
        body.toolChoice = QStringLiteral("auto");
    }
    return body;
}

// Keeps the order of the session. A user message "a", an image message with blank text and the
// question "b" give three user messages: "a", then the image's label with its data, then "b".
QList<ResponsesRequestInputMessage> makeInput(const ConversationSession& session, const QString& question)
{
    // Holds pointers, not copies, which is sound because the session is const here and outlives
    // the map. For a repeated id the last attachment wins.
    QHash<QUuid, const ConversationAttachment*> attachmentsByID;
    for (const ConversationAttachment& attachment : session.attachments)
        attachmentsByID.insert(attachment.id, &attachment);

    QList<ResponsesRequestInputMessage> input;
    for (const ConversationMessage& message : session.messages) {
        const QString modelText = message.modelText.value_or(message.text);
        if (!message.attachmentID) {
            const bool isAssistant = message.role == ConversationRole::assistant;
            input.append({rawValue(message.role),
                {textItem(isAssistant ? QStringLiteral("output_text") : QStringLiteral("input_text"), modelText)}});
            continue;
        }
        // An id that no attachment has gives null, and the message is skipped together with its
        // text instead of failing the request.
        const ConversationAttachment* attachment = attachmentsByID.value(*message.attachmentID);
        if (!attachment)
            continue;
        // A message with an attachment goes out under the user role, whatever role it has in the
        // session.
        ResponsesRequestInputMessage attached {QStringLiteral("user"), {}};
        if (!modelText.trimmed().isEmpty())
            attached.content.append(inputText(modelText));
        // Appends the elements of the returned list one by one, so the content has two items, or
        // three when the message has text.
        attached.content.append(attachmentContentItems(*attachment));
        input.append(std::move(attached));
    }
    input.append({QStringLiteral("user"), {inputText(question)}});
    return input;
}

QList<ResponsesRequestContentItem> attachmentContentItems(const ConversationAttachment& attachment)
{
    // Not const, so that whichever branch runs can move the data into its item.
    QByteArray dataURL = dataURLString(attachment);
    // An image needs its own item type with a detail level; anything else is sent as a file, which
    // carries its name beside the data.
    if (attachment.kind == ConversationAttachment::Kind::image) {
        return {inputText(QStringLiteral("Image attachment: ") + attachment.filename),
            {QStringLiteral("input_image"), std::nullopt, std::move(dataURL), QStringLiteral("auto"), std::nullopt,
                std::nullopt}};
    }
    return {inputText(QStringLiteral("File attachment: ") + attachment.filename),
        {QStringLiteral("input_file"), std::nullopt, std::nullopt, std::nullopt, attachment.filename,
            std::move(dataURL)}};
}

QByteArray dataURLString(const ConversationAttachment& attachment)
{
    if (!attachment.localFileURL)
        throw ResponsesClientError::attachmentDataUnavailable();
    // The content is released as soon as it is encoded.
    const QByteArray base64 = readWholeFile(attachment.localFileURL->toLocalFile()).toBase64();
    // Base64 of at least one byte is never empty (one byte already gives four characters), so an
    // empty result means an empty file.
    if (base64.isEmpty())
        throw ResponsesClientError::attachmentDataUnavailable();
    return "data:" + AttachmentMIMEType::normalized(attachment.filename, attachment.mimeType).toUtf8() + ";base64,"
        + base64;
}

} // namespace tarnwick
