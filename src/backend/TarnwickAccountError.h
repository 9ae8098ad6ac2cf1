#pragma once

#include <QString>

#include <stdexcept>

namespace tarnwick {

// A failure of an account request; what() is the user-facing text.
class TarnwickAccountError final : public std::runtime_error {
public:
    enum class Kind { requestFailed, invalidResponse, missingURL };

    // An account request answered with a status outside 200...299.
    static TarnwickAccountError requestFailed(int status, const QString& body);
    // The answer is not an HTTP response.
    static TarnwickAccountError invalidResponse();
    // A billing answer without a page that may be opened (also raised by callers that cannot open it).
    static TarnwickAccountError missingURL();

    Kind kind() const noexcept { return m_kind; }
    int status() const noexcept { return m_status; }
    const QString& body() const noexcept { return m_body; }
    QString errorDescription() const { return QString::fromUtf8(what()); }

private:
    TarnwickAccountError(Kind kind, int status, QString body, const QString& text);

    Kind m_kind;
    int m_status;
    QString m_body;
};

} // namespace tarnwick
