/*
 * Turns stream lines into accumulator updates and, once all lines are read, checks the result.
 * finish() tests completion before text, so a stream cut off early is reported as incomplete even
 * if it is also empty.
 */
#include "backend/ResponseStreamReader.h"

#include "backend/JSONMembers.h"
#include "backend/ResponsesClientError.h"
#include "support/StrictJSON.h"

namespace tarnwick {

StreamEvent ResponseStreamReader::readLine(const QByteArray& line)
{
    static constexpr QByteArrayView prefix = "data: ";
    if (!line.startsWith(prefix))
        return {};
    const QByteArrayView payload = QByteArrayView(line).sliced(prefix.size());
    // Compared before parsing, because this marker is not JSON and would throw.
    if (payload == "[DONE]")
        return {};
    const nlohmann::json event = json::parse(payload);
    const std::string* type = jsonStringMember(&event, "type");
    if (!type)
        return {};
    return m_accumulator.apply(*type, event);
}

StreamedResponse ResponseStreamReader::finish() const
{
    if (!m_accumulator.isCompleted())
        throw ResponsesClientError::incompleteStream();
    // Trimming serves this test only; the returned text keeps its white space.
    if (m_accumulator.text().trimmed().isEmpty())
        throw ResponsesClientError::missingOutput();
    return {m_accumulator.text(), m_accumulator.inputTokens(), m_accumulator.cachedInputTokens()};
}

} // namespace tarnwick
