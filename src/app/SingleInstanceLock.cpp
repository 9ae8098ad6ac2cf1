#include "app/SingleInstanceLock.h"

#include "support/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarnwick {

QString SingleInstanceLock::defaultPath()
{
    const QString lockName = QStringLiteral("tarnwick.lock");
    // Checked here rather than through Qt, whose answer for an unusable runtime folder is empty:
    // the lock would become a relative path in whatever the working folder is.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!privateFolderProblem(runtime))
        return QDir(runtime).filePath(lockName);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const QString fallback = QDir(cache).filePath(QStringLiteral("Tarnwick"));
    if (preparePrivateFolder(fallback))
        return {};
    return QDir(fallback).filePath(lockName);
}

SingleInstanceLock::SingleInstanceLock(QString path) : m_path(std::move(path))
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

SingleInstanceLock::Outcome SingleInstanceLock::acquire()
{
    if (m_descriptor >= 0)
        return Outcome::acquired;
    if (m_path.isEmpty()) {
        m_errorString = QStringLiteral("no private folder for the lock");
        return Outcome::unavailable;
    }
    // Close-on-exec: the capture program and other children must not keep the lock alive.
    const int descriptor
        = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        m_errorString = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return Outcome::unavailable;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK)
            return Outcome::heldByAnotherInstance;
        m_errorString = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
        return Outcome::unavailable;
    }
    m_descriptor = descriptor;
    return Outcome::acquired;
}

} // namespace tarnwick
