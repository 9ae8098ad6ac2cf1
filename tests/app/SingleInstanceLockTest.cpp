#include "app/SingleInstanceLock.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using Outcome = SingleInstanceLock::Outcome;

class SingleInstanceLockTest : public testing::Test {
protected:
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("tarnwick.lock"));
};

TEST_F(SingleInstanceLockTest, SecondLockInAnotherProcessIsRefused)
{
    SingleInstanceLock first(path);
    ASSERT_EQ(first.acquire(), Outcome::acquired);

    // util-linux's flock stands for another instance: it gives up at once (status 1) when held.
    EXPECT_EQ(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), path, QStringLiteral("true")}), 1);
}

TEST_F(SingleInstanceLockTest, HeldByAnotherProcess)
{
    QProcess holder;
    // Without forking, so that the process that holds the lock is the one killed below.
    holder.start(QStringLiteral("flock"),
        {QStringLiteral("--nonblock"), QStringLiteral("--no-fork"), path, QStringLiteral("sleep"),
            QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFile::exists(path); }, 10'000));
    QTest::qWait(100);

    SingleInstanceLock lock(path);
    EXPECT_EQ(lock.acquire(), Outcome::heldByAnotherInstance);

    // Killed without any clean-up, as a crash would end it: its lock goes with it.
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(lock.acquire(), Outcome::acquired);
}

TEST_F(SingleInstanceLockTest, FileLeftBehindDoesNotBlock)
{
    test::writeFile(path, "12345\n");
    SingleInstanceLock lock(path);
    EXPECT_EQ(lock.acquire(), Outcome::acquired);
}

TEST_F(SingleInstanceLockTest, ReleasedWhenTheLockGoes)
{
    {
        SingleInstanceLock first(path);
        ASSERT_EQ(first.acquire(), Outcome::acquired);
    }
    SingleInstanceLock second(path);
    EXPECT_EQ(second.acquire(), Outcome::acquired);
}

TEST_F(SingleInstanceLockTest, UnusablePathIsReportedWithTheFile)
{
    test::writeFile(runtime.filePath(QStringLiteral("file")), "x");
    const QString underAFile = runtime.filePath(QStringLiteral("file/tarnwick.lock"));
    SingleInstanceLock lock(underAFile);
    EXPECT_EQ(lock.acquire(), Outcome::unavailable);
    EXPECT_TRUE(lock.errorString().startsWith(underAFile + QStringLiteral(": "))) << lock.errorString().toStdString();
}

TEST(SingleInstanceLockPath, LivesInTheRuntimeFolder)
{
    test::ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", QByteArray("/run/user/4242"));
    EXPECT_EQ(SingleInstanceLock::defaultPath(), QStringLiteral("/run/user/4242/tarnwick.lock"));
}

} // namespace
} // namespace tarnwick
