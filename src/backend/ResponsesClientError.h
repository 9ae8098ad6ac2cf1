#pragma once

#include "backend/TarnwickAccountStatus.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace tarnwick {

// A failure of the responses client, with the text the user sees (errorDescription(), also what()).
class ResponsesClientError final : public std::exception {
public:
    enum class Kind { quotaExceeded, httpError, apiError, attachmentDataUnavailable, incompleteStream, missingOutput };

    static ResponsesClientError quotaExceeded(std::optional<TarnwickQuotaSnapshot> quota);
    static ResponsesClientError httpError(int status, QString body);
    static ResponsesClientError apiError(QString message);
    static ResponsesClientError attachmentDataUnavailable();
    static ResponsesClientError incompleteStream();
    static ResponsesClientError missingOutput();

    Kind kind() const noexcept { return m_kind; }
    // The refused quota, for quotaExceeded.
    const std::optional<TarnwickQuotaSnapshot>& quota() const noexcept { return m_quota; }
    // The HTTP status, for httpError.
    int status() const noexcept { return m_status; }
    // The answer's text for httpError, the backend's message for apiError.
    const QString& detail() const noexcept { return m_detail; }

    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    explicit ResponsesClientError(
        Kind kind, std::optional<TarnwickQuotaSnapshot> quota = {}, int status = 0, QString detail = {});

    Kind m_kind;
    std::optional<TarnwickQuotaSnapshot> m_quota;
    int m_status;
    QString m_detail;
    QByteArray m_what;
};

} // namespace tarnwick
