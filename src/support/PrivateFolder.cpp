/*
 * Judges whether a folder belongs to the user alone and, when preparing one, creates it and
 * tightens its mode first. Both public functions end in checkFolder(), which returns a description
 * of the problem or no value; only its narrowing mode changes permissions.
 */
#include "support/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

constexpr mode_t groupAndOthers = S_IRWXG | S_IRWXO;

// Checks the folder through one descriptor, so that the folder judged is the folder changed.
std::optional<QString> checkFolder(const QString& path, bool narrow)
{
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("%1 is not an absolute path").arg(path);
    // The flags make open() fail on a plain file or a symbolic link, so both are reported through
    // errno.
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
    std::optional<QString> problem;
    struct stat info { };
    // Ownership comes before the mode, so fchmod() is tried only on the user's own folder: 0755
    // becomes 0700 when narrowing and is a problem otherwise.
    if (::fstat(folder, &info) != 0)
        problem = QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
    else if (info.st_uid != ::geteuid())
        problem = QStringLiteral("%1 belongs to another user").arg(path);
    else if ((info.st_mode & groupAndOthers) != 0 && (!narrow || ::fchmod(folder, S_IRWXU) != 0))
        problem = QStringLiteral("%1 is open to group or others").arg(path);
    ::close(folder);
    return problem;
}

} // namespace

std::optional<QString> privateFolderProblem(const QString& path)
{
    return checkFolder(path, false);
}

std::optional<QString> preparePrivateFolder(const QString& path)
{
    // ENOENT means a parent is missing; other failures, such as an existing folder, are left to
    // checkFolder().
    if (QDir::isAbsolutePath(path) && ::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(path).path());
        ::mkdir(QFile::encodeName(path).constData(), S_IRWXU);
    }
    return checkFolder(path, true);
}

} // namespace tarnwick
