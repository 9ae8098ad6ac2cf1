#pragma once

#include <QCache>
#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <optional>

namespace tarnwick {

enum class ResultState { pending, failed, ready };

// Results of work that finishes later, by key: pending until the work ends, then ready or failed;
// the most recent kept up to a memory budget. `Result` has a member `ResultState state`, and a
// default-constructed one is pending.
template <typename Result> class ResultCache {
public:
    // A failure is forgotten after `failureMemory`, so that the work is tried again; never without.
    explicit ResultCache(qsizetype budgetBytes, std::optional<std::chrono::milliseconds> failureMemory = std::nullopt)
        : m_entries(budgetBytes),
          m_failureMemory(failureMemory)
    {
    }

    // The result known for `key`. Nothing when there is none (or only a forgotten failure): the key
    // is then pending, and the caller starts the work.
    std::optional<Result> lookup(const QString& key)
    {
        if (std::optional<Result> known = find(key))
            return known;
        m_entries.insert(key, new Entry {}, keyBytes(key));
        return std::nullopt;
    }

    // The result known for `key`, pending ones included; nothing when there is none. Starts nothing.
    std::optional<Result> find(const QString& key) const
    {
        const Entry* known = m_entries.object(key);
        if (!known || (known->result.state == ResultState::failed && known->forgetAfter.hasExpired()))
            return std::nullopt;
        return known->result;
    }

    // The work for `key` ended with `result`, which keeps `bytes` besides its key.
    void settle(const QString& key, Result result, qsizetype bytes)
    {
        // A result over the whole budget could not be kept, and every lookup would start the work again.
        if (keyBytes(key) + bytes > m_entries.maxCost()) {
            result = Result {};
            result.state = ResultState::failed;
            bytes = 0;
        }
        const QDeadlineTimer forgetAfter
            = m_failureMemory ? QDeadlineTimer(*m_failureMemory) : QDeadlineTimer(QDeadlineTimer::Forever);
        m_entries.insert(key, new Entry {std::move(result), forgetAfter}, keyBytes(key) + bytes);
    }

    // The work for `key` got as far as `result`, still pending, which keeps `bytes` besides its key.
    // Kept only while the key waits and within the budget; true when kept.
    bool advance(const QString& key, Result result, qsizetype bytes)
    {
        const Entry* known = m_entries.object(key);
        if (!known || known->result.state != ResultState::pending || keyBytes(key) + bytes > m_entries.maxCost())
            return false;
        m_entries.insert(key, new Entry {std::move(result)}, keyBytes(key) + bytes);
        return true;
    }

private:
    struct Entry {
        Result result;
        QDeadlineTimer forgetAfter {QDeadlineTimer::Forever}; // for a failure
    };

    static qsizetype keyBytes(const QString& key) { return key.size() * qsizetype(sizeof(QChar)); }

    QCache<QString, Entry> m_entries;
    std::optional<std::chrono::milliseconds> m_failureMemory;
};

} // namespace tarnwick
