/*
 * Keeps the login setting in desktop entry files alone, so each query looks at the disk again.
 * isEnabled() judges the user's entry if it exists, otherwise the first system-wide one.
 * setEnabled() writes a running entry, writes a masking one or removes the user's. A change that
 * fails throws LoginItemError, while an entry that cannot be read merely counts as not enabled.
 */
#include "platform/autostart/XDGAutostartLoginItem.h"

#include "platform/autostart/DesktopEntryExec.h"
#include "platform/autostart/DesktopEntryKeys.h"
#include "platform/autostart/LoginItemError.h"
#include "support/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace tarnwick {
namespace {

constexpr qint64 maximumEntrySize = 64 * 1024;

QString failure(const QString& action, const QString& path, const QString& reason)
{
    return QStringLiteral("%1 %2: %3").arg(action, QDir::toNativeSeparators(path), reason);
}

// A Desktop Entry boolean in either accepted spelling ("true" or "1").
bool isTrue(const QString& value)
{
    return value == u"true" || value == u"1";
}

bool isFalse(const QString& value)
{
    return value == u"false" || value == u"0";
}

} // namespace

XDGAutostartLoginItem::XDGAutostartLoginItem(
    QString userAutostartFolder, QStringList systemAutostartFolders, QString executablePath)
    : m_userAutostartFolder(std::move(userAutostartFolder)),
      m_systemAutostartFolders(std::move(systemAutostartFolders)),
      m_executablePath(std::move(executablePath))
{
}

XDGAutostartLoginItem XDGAutostartLoginItem::forCurrentUser()
{
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStringList systemFolders;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        // The standard locations include the writable one. Left in, the user's own entry would
        // pass for a system-wide one, and turning it off would write a mask instead of removing
        // the file.
        if (folder != userFolder)
            systemFolders.append(folder + QStringLiteral("/autostart"));
    }
    return {userFolder + QStringLiteral("/autostart"), systemFolders, QCoreApplication::applicationFilePath()};
}

QString XDGAutostartLoginItem::userEntryPath() const
{
    return m_userAutostartFolder + u'/' + QString::fromUtf16(entryFileName);
}

QString XDGAutostartLoginItem::systemEntryPath() const
{
    for (const QString& folder : m_systemAutostartFolders) {
        const QString path = folder + u'/' + QString::fromUtf16(entryFileName);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool XDGAutostartLoginItem::isEnabled() const
{
    const QString userEntry = userEntryPath();
    // An existing user entry is judged alone, even when it turns out unreadable; falling back to
    // the system-wide one would defeat a mask.
    const QString entry = QFileInfo::exists(userEntry) ? userEntry : systemEntryPath();
    if (entry.isEmpty())
        return false;
    const std::optional<QByteArray> content = readRegularFile(entry, maximumEntrySize);
    const std::optional<QHash<QString, QString>> keys = content ? desktopEntryKeys(*content) : std::nullopt;
    // An absent key is neither true nor false, so an entry with neither key is enabled; "Hidden=1"
    // or "X-GNOME-Autostart-enabled=0" disables it.
    return keys && !isTrue(keys->value(QStringLiteral("Hidden")))
        && !isFalse(keys->value(QStringLiteral("X-GNOME-Autostart-enabled")));
}

void XDGAutostartLoginItem::setEnabled(bool enabled)
{
    // Turning off depends on the system-wide entry: if one exists, merely deleting the user's
    // entry would bring it back into force.
    if (enabled)
        writeUserEntry(false);
    else if (!systemEntryPath().isEmpty())
        writeUserEntry(true);
    else
        removeUserEntry();
}

void XDGAutostartLoginItem::writeUserEntry(bool hidden) const
{
    // A masking entry is never run, so any valid Exec serves it.
    const std::optional<QString> exec = hidden
        ? desktopEntryExecValue({m_executablePath}).value_or(QStringLiteral("tarnwick"))
        : desktopEntryExecValue({m_executablePath, atLoginArgument});
    // Reached only when enabling, since the masking branch has a fallback; a path that cannot be
    // written thus does not prevent masking.
    if (!exec) {
        throw LoginItemError(failure(QStringLiteral("Could not write a login entry for"), m_executablePath,
            QStringLiteral("the path holds a control character")));
    }
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(m_userAutostartFolder).toStdString(), error);
    if (error) {
        throw LoginItemError(failure(
            QStringLiteral("Could not create"), m_userAutostartFolder, QString::fromLocal8Bit(error.message())));
    }
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Tarnwick\n"
                                  "Comment=Desktop assistant in the status bar\n"
                                  "Exec=")
        + *exec + QStringLiteral("\nTerminal=false\n");
    if (hidden)
        text += QStringLiteral("Hidden=true\n");
    const QString path = userEntryPath();
    // QSaveFile writes to a temporary file that replaces the entry on commit(), so a failed write
    // leaves the previous entry intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw LoginItemError(failure(QStringLiteral("Could not write"), path, file.errorString()));
}

void XDGAutostartLoginItem::removeUserEntry() const
{
    const QString path = userEntryPath();
    // exists() follows links and is false for a dangling one, which the second test catches. With
    // nothing there, the entry is already off and no error is due.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return;
    QFile file(path);
    if (!file.remove())
        throw LoginItemError(failure(QStringLiteral("Could not remove"), path, file.errorString()));
}

} // namespace tarnwick
