/*
 * Checks that the lock file admits one holder at a time, is freed when its holder ends and is
 * placed in a folder private to the user. The flock tool plays the other process, so the lock is
 * tested across processes and not just between objects. The path tests set XDG_RUNTIME_DIR and
 * XDG_CACHE_HOME before asking for the default path, and then acquire a lock at the result.
 */
#include "app/SingleInstanceLock.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

using Outcome = SingleInstanceLock::Outcome;

class SingleInstanceLockTest : public testing::Test {
protected:
    QTemporaryDir runtime;
    // Built from the folder above, so it must stay declared after it.
    const QString path = runtime.filePath(QStringLiteral("tarnwick.lock"));
};

TEST_F(SingleInstanceLockTest, SecondLockInAnotherProcessIsRefused)
{
    SingleInstanceLock first(path);
    // The lock stays in scope while the tool runs. Were it free, the tool would run "true" and
    // return 0 instead of 1.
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
    // The tool creates the file before it locks it, so the file's existence alone does not prove
    // that the lock is held; the short wait after this covers the gap.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFile::exists(path); }, 10'000));
    QTest::qWait(100);

    SingleInstanceLock lock(path);
    EXPECT_EQ(lock.acquire(), Outcome::heldByAnotherInstance);

    // Killed without any clean-up, as a crash would end it: its lock goes with it.
    holder.kill();
    // The lock is released when the killed process is gone, so acquiring before this wait could
    // still find it held.
    holder.waitForFinished();
    // The same object tries again, so a refused attempt must leave it usable.
    EXPECT_EQ(lock.acquire(), Outcome::acquired);
}

TEST_F(SingleInstanceLockTest, FileLeftBehindDoesNotBlock)
{
    // Neither the file's existence nor its contents may count as a held lock.
    test::writeFile(path, "12345\n");
    SingleInstanceLock lock(path);
    EXPECT_EQ(lock.acquire(), Outcome::acquired);
}

TEST_F(SingleInstanceLockTest, ReleasedWhenTheLockGoes)
{
    {
        // The inner scope destroys the first lock before the second one is tried, within the same
        // process.
        SingleInstanceLock first(path);
        ASSERT_EQ(first.acquire(), Outcome::acquired);
    }
    SingleInstanceLock second(path);
    EXPECT_EQ(second.acquire(), Outcome::acquired);
}

TEST_F(SingleInstanceLockTest, UnusablePathIsReportedWithTheFile)
{
    test::writeFile(runtime.filePath(QStringLiteral("file")), "x");
    // A path below a regular file cannot be opened even by root, whom permission bits would not
    // stop.
    const QString underAFile = runtime.filePath(QStringLiteral("file/tarnwick.lock"));
    SingleInstanceLock lock(underAFile);
    EXPECT_EQ(lock.acquire(), Outcome::unavailable);
    EXPECT_TRUE(lock.errorString().startsWith(underAFile + QStringLiteral(": "))) << lock.errorString().toStdString();
}

// A runtime folder prepared by a test: private unless the case opens it up or hands it away.
struct RuntimeFolderCase {
    const char* name;
    // Changes the folder after it was made private. A plain function pointer is enough because the
    // lambdas capture nothing.
    void (*spoil)(const QString& folder);
    // Whether the runtime folder should still be chosen; if not, the path must lie under the cache
    // folder.
    bool used;
};

void chmodFolder(const QString& folder, mode_t mode)
{
    // ASSERT_EQ returns from the enclosing function, which must therefore return void; it does not
    // end the calling test by itself.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
}

// Only the untouched folder with mode 0700 is accepted. Mode 0755 is refused although others could
// only read there.
const RuntimeFolderCase runtimeFolderCases[] = {
    {"private", [](const QString&) {}, true},
    {"open to others", [](const QString& folder) { chmodFolder(folder, 0755); }, false},
    {"group-writable", [](const QString& folder) { chmodFolder(folder, 0770); }, false},
    // Root may hand a folder to any uid; nobody else on this machine owns 4242.
    {"owned by another user",
        [](const QString& folder) { ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 4242, 4242), 0); }, false},
    {"missing", [](const QString& folder) { ASSERT_TRUE(QDir(folder).removeRecursively()); }, false},
    {"a file",
        [](const QString& folder) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
            // The regular file takes the folder's exact path, so existing is not enough: it must
            // be a directory.
            test::writeFile(folder, "x");
        },
        false},
};

class SingleInstanceLockPath : public testing::TestWithParam<RuntimeFolderCase> {
protected:
    QTemporaryDir root;
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    const QString cache = root.filePath(QStringLiteral("cache"));
};

TEST_P(SingleInstanceLockPath, IsAlwaysAnAbsolutePathInAPrivateFolder)
{
    ASSERT_TRUE(QDir().mkpath(runtime));
    // mkpath's permissions depend on the umask, so the mode is set outright, and only then does
    // the case spoil it.
    chmodFolder(runtime, 0700);
    GetParam().spoil(runtime);
    const test::ScopedEnvironmentVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const test::ScopedEnvironmentVariable cacheVariable("XDG_CACHE_HOME", QFile::encodeName(cache));

    const QString path = SingleInstanceLock::defaultPath();
    const QString folder = GetParam().used ? runtime : cache + QStringLiteral("/Tarnwick");
    EXPECT_EQ(path, folder + QStringLiteral("/tarnwick.lock"));
    // The test never creates the cache folder, and nothing has been acquired yet, so defaultPath
    // itself must have made it with mode 0700.
    EXPECT_EQ(test::modeBits(QFileInfo(folder)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QFileInfo(folder).ownerId(), ::geteuid());
    SingleInstanceLock lock(path);
    EXPECT_EQ(lock.acquire(), Outcome::acquired);
}

INSTANTIATE_TEST_SUITE_P(
    RuntimeFolders, SingleInstanceLockPath, testing::ValuesIn(runtimeFolderCases), test::CaseName());

TEST(SingleInstanceLockFallback, WithoutAnyPrivateFolderTheLockIsUnavailable)
{
    QTemporaryDir root;
    test::writeFile(root.filePath(QStringLiteral("file")), "x");
    // No value removes the variable for the test, so the cache folder is the only candidate left.
    const test::ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    // A cache folder under a regular file can never be made.
    const test::ScopedEnvironmentVariable cache(
        "XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("file"))));

    const QString path = SingleInstanceLock::defaultPath();
    // An empty path is the answer when no private folder can be had, rather than one in a shared
    // place; acquiring it must then fail with a message.
    EXPECT_EQ(path, QString());
    SingleInstanceLock lock(path);
    EXPECT_EQ(lock.acquire(), Outcome::unavailable);
    EXPECT_FALSE(lock.errorString().isEmpty());
}

} // namespace
} // namespace tarnwick
