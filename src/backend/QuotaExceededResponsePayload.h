#pragma once

#include "backend/TarnwickAccountStatus.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarnwick {

// The body of an answer that refuses a request because the token quota is exhausted.
struct QuotaExceededResponsePayload {
    struct APIError {
        QString code;
    };

    APIError error;
    std::optional<TarnwickQuotaSnapshot> quota;
};

// The payload of a 402 answer whose body decodes and whose error code is exactly "quota_exceeded";
// nothing for any other status or body, including a "quota" that is present but incomplete.
std::optional<QuotaExceededResponsePayload> quotaExceededPayload(int statusCode, const QByteArray& body);

} // namespace tarnwick
