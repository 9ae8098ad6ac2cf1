#include "platform/keychain/KeychainError.h"
#include "platform/keychain/SecretServiceItem.h"
#include "support/RunTask.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

QTemporaryDir& isolatedHome()
{
    static QTemporaryDir directory;
    return directory;
}

// Before this process first touches D-Bus: a bus address where nothing listens and no display, so
// nothing can be autostarted, and a fresh home, so anything written by a fall-back would show.
const bool cutOff = [] {
    const QByteArray home = QFile::encodeName(isolatedHome().path());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-bus-here");
    qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    return true;
}();

QStringList filesUnder(const QString& path)
{
    QStringList files;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

std::int32_t failureStatus(QCoro::Task<void> task)
{
    try {
        test::runTask(std::move(task));
    } catch (const KeychainError& error) {
        return error.status();
    }
    return 0;
}

QCoro::Task<void> readOnly(SecretServiceItem* item)
{
    co_await item->read();
}

TEST(SecretServiceUnreachable, EveryOperationFailsAsNotAvailableAndWritesNothing)
{
    ASSERT_TRUE(cutOff);
    SecretServiceItem item(u"test.tarnwick.auth."_s + QUuid::createUuid().toString(QUuid::Id128), u"default"_s);

    EXPECT_EQ(failureStatus(readOnly(&item)), KeychainError::notAvailable);
    EXPECT_EQ(failureStatus(item.write("secret")), KeychainError::notAvailable);
    EXPECT_EQ(failureStatus(item.remove()), KeychainError::notAvailable);
    EXPECT_EQ(filesUnder(isolatedHome().path()), QStringList {});
}

} // namespace
} // namespace tarnwick
