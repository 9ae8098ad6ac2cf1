#pragma once

#include <QString>

namespace tarnwick {

// One running instance per user: an exclusive lock on a file in the runtime folder, held until
// the process ends. The kernel drops the lock with the process, so the file a crashed instance
// leaves behind never blocks a start.
class SingleInstanceLock {
public:
    enum class Outcome { acquired, heldByAnotherInstance, unavailable };

    // "tarnwick.lock" in the user's runtime folder ($XDG_RUNTIME_DIR) when that is a private
    // folder (owned, 0700), else in a private "Tarnwick" folder in the user's cache folder; empty
    // when neither is available.
    static QString defaultPath();

    explicit SingleInstanceLock(QString path);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    Outcome acquire();
    // Why the lock was unavailable: the file and the system's reason.
    QString errorString() const { return m_errorString; }

private:
    QString m_path;
    int m_descriptor = -1;
    QString m_errorString;
};

} // namespace tarnwick
