#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnwick {

// What one event of the answer stream yields for the caller.
struct StreamEvent {
    std::optional<QString> delta;
    std::optional<QString> activity;
};

// Folds the events of one attempt's answer stream into the answer text, the usage counts and
// whether the response completed.
class ResponseStreamAccumulator {
public:
    // Applies one event with its "type"; throws ResponsesClientError::apiError for "response.failed"
    // and "error" events.
    StreamEvent apply(std::string_view type, const nlohmann::json& event);

    const QString& text() const { return m_text; }
    std::optional<std::int64_t> inputTokens() const { return m_inputTokens; }
    std::optional<std::int64_t> cachedInputTokens() const { return m_cachedInputTokens; }
    bool isCompleted() const { return m_isCompleted; }

private:
    QString m_text;
    std::optional<std::int64_t> m_inputTokens;
    std::optional<std::int64_t> m_cachedInputTokens;
    bool m_isCompleted = false;
};

// The message of a failure event: "response.error.message", else "error.message", else "message",
// the first that is a string, else a generic text.
QString extractErrorMessage(const nlohmann::json& event);

} // namespace tarnwick
