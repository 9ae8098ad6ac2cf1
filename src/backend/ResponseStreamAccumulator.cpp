#include "backend/ResponseStreamAccumulator.h"

#include "backend/ActivityHeadlines.h"
#include "backend/ResponseUsage.h"
#include "backend/ResponsesClientError.h"

namespace tarnwick {

namespace {

// The member `key` when `json` is an object that has it, else nullptr.
const nlohmann::json* memberOf(const nlohmann::json* json, const char* key)
{
    if (!json || !json->is_object())
        return nullptr;
    const auto found = json->find(key);
    return found == json->end() ? nullptr : &*found;
}

const nlohmann::json* objectMember(const nlohmann::json* json, const char* key)
{
    const nlohmann::json* value = memberOf(json, key);
    return value && value->is_object() ? value : nullptr;
}

std::optional<QString> stringMember(const nlohmann::json* json, const char* key)
{
    const nlohmann::json* value = memberOf(json, key);
    if (!value || !value->is_string())
        return std::nullopt;
    const auto& text = value->get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

StreamEvent ResponseStreamAccumulator::apply(std::string_view type, const nlohmann::json& event)
{
    const nlohmann::json* usage = objectMember(objectMember(&event, "response"), "usage");
    if (!usage)
        usage = objectMember(&event, "usage");
    if (usage)
        readUsage(*usage, m_inputTokens, m_cachedInputTokens);

    StreamEvent result {std::nullopt, activityHeadline(type, event)};
    if (type == "response.output_text.delta") {
        result.delta = stringMember(&event, "delta");
        if (result.delta)
            m_text += *result.delta;
    } else if (type == "response.output_text.done") {
        if (m_text.isEmpty())
            m_text = stringMember(&event, "text").value_or(QString());
    } else if (type == "response.completed") {
        m_isCompleted = true;
    } else if (type == "response.failed" || type == "error") {
        throw ResponsesClientError::apiError(extractErrorMessage(event));
    }
    return result;
}

QString extractErrorMessage(const nlohmann::json& event)
{
    if (auto message = stringMember(objectMember(objectMember(&event, "response"), "error"), "message"))
        return *message;
    if (auto message = stringMember(objectMember(&event, "error"), "message"))
        return *message;
    if (auto message = stringMember(&event, "message"))
        return *message;
    return QStringLiteral("Tarnwick streaming request failed.");
}

} // namespace tarnwick
