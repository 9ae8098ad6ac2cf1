#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tarnwick {

// The result of one successful streaming attempt.
struct StreamedResponse {
    // The whole answer, untrimmed.
    QString text;
    std::optional<std::int64_t> inputTokens;
    std::optional<std::int64_t> cachedInputTokens;
};

} // namespace tarnwick
