#include "backend/ResponseStreamReader.h"

#include "backend/ResponsesClientError.h"
#include "support/StrictJson.h"

namespace tarnwick {

StreamEvent ResponseStreamReader::readLine(const QByteArray& line)
{
    static constexpr QByteArrayView prefix = "data: ";
    if (!line.startsWith(prefix))
        return {};
    const QByteArray payload = line.sliced(prefix.size());
    if (payload == "[DONE]")
        return {};
    const nlohmann::json event = json::parse(payload);
    if (!event.is_object())
        return {};
    const auto type = event.find("type");
    if (type == event.end() || !type->is_string())
        return {};
    return m_accumulator.apply(type->get_ref<const std::string&>(), event);
}

StreamedResponse ResponseStreamReader::finish() const
{
    if (!m_accumulator.isCompleted())
        throw ResponsesClientError::incompleteStream();
    if (m_accumulator.text().trimmed().isEmpty())
        throw ResponsesClientError::missingOutput();
    return {m_accumulator.text(), m_accumulator.inputTokens(), m_accumulator.cachedInputTokens()};
}

} // namespace tarnwick
