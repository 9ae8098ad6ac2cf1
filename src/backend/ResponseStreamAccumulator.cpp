/*
 * Builds the answer from stream events, updating the text, token counts and completion flag
 * according to each event's type. Lookups are lenient, so a member that is missing or of another
 * type is passed over. Usage is read before the type is examined, so counts are recorded even when
 * the event then throws.
 */
#include "backend/ResponseStreamAccumulator.h"

#include "backend/ActivityHeadlines.h"
#include "backend/JSONMembers.h"
#include "backend/ResponseUsage.h"
#include "backend/ResponsesClientError.h"

namespace tarnwick {

namespace {

std::optional<QString> stringMember(const nlohmann::json* json, std::string_view key)
{
    const std::string* text = jsonStringMember(json, key);
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
}

} // namespace

StreamEvent ResponseStreamAccumulator::apply(std::string_view type, const nlohmann::json& event)
{
    const nlohmann::json* usage = jsonObjectMember(jsonObjectMember(&event, "response"), "usage");
    if (!usage)
        usage = jsonObjectMember(&event, "usage");
    // Newer counts replace older ones and are not added up: 120 followed by 150 leaves 150.
    if (usage)
        readUsage(*usage, m_inputTokens, m_cachedInputTokens);

    StreamEvent result {std::nullopt, activityHeadline(type, event)};
    if (type == "response.output_text.delta") {
        result.delta = stringMember(&event, "delta");
        if (result.delta)
            m_text += *result.delta;
    } else if (type == "response.output_text.done") {
        // This text stands in for deltas that never came; after "Hel" and "lo" it is ignored, as
        // adding it would repeat the answer. It is not returned as a delta, so callers see it only
        // through text().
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
    if (auto message = stringMember(jsonObjectMember(jsonObjectMember(&event, "response"), "error"), "message"))
        return *message;
    if (auto message = stringMember(jsonObjectMember(&event, "error"), "message"))
        return *message;
    if (auto message = stringMember(&event, "message"))
        return *message;
    return QStringLiteral("Tarnwick streaming request failed.");
}

} // namespace tarnwick
