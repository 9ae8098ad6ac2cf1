/*
 * Redirects the process's environment to places without a bus, display or earlier files, and lists
 * what a folder then contains.
 */
#include "platform/keychain/NoSecretService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace tarnwick::test {

QString cutOffFromSecretService()
{
    // Static, so the folder lasts until the process exits and a second call returns the same one.
    static QTemporaryDir home;
    const QByteArray path = QFile::encodeName(home.path());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path + "/no-bus-here");
    qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    return home.path();
}

QStringList entriesUnder(const QString& path)
{
    QStringList entries;
    // Hidden entries count, since .config, .local and .cache begin with a dot.
    QDirIterator it(
        path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

} // namespace tarnwick::test
