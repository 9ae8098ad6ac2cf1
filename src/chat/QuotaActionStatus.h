#pragma once

#include <QString>

namespace tarnwick {

// Progress of the quota card's sign-up or upgrade action.
class QuotaActionStatus {
public:
    enum class Case { idle, opening, completed, failed };

    static QuotaActionStatus idle() { return QuotaActionStatus(Case::idle, {}); }
    static QuotaActionStatus opening() { return QuotaActionStatus(Case::opening, {}); }
    static QuotaActionStatus completed(QString text) { return QuotaActionStatus(Case::completed, std::move(text)); }
    static QuotaActionStatus failed(QString text) { return QuotaActionStatus(Case::failed, std::move(text)); }

    Case kind() const noexcept { return m_case; }
    // The text of completed and failed; empty for the others.
    const QString& text() const noexcept { return m_text; }

    friend bool operator==(const QuotaActionStatus&, const QuotaActionStatus&) = default;

private:
    QuotaActionStatus(Case kind, QString text) : m_case(kind), m_text(std::move(text)) { }

    Case m_case;
    QString m_text;
};

} // namespace tarnwick
