/*
 * Checks where a screenshot is saved, what its file is called and what a capture returns or
 * throws. Folders lays out real directories, a plain file and a FIFO in a temporary directory, and
 * the first tables feed these to resolvedScreenshotDirectory to follow its order: preferred
 * folder, Desktop, private folder. The file name tests call pngURL directly with fixed instants
 * and zones. The ScreenshotCapture fixture then joins the parts, running captureInteractive with
 * shell scripts as the tool and looking at the files and messages that result.
 */
#include "chat/ScreenshotCaptureService.h"

#include "FakeScreenshotTools.h"
#include "chat/ScreenshotCaptureError.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

using test::PrintTo;

// Both texts are spelled out in full and compared whole, so a change to what the user reads shows
// up here.
const QString desktopWarning
    = QStringLiteral("The selected screenshot folder is unavailable. Saving screenshots to Desktop instead.");
// Not an error: a new home has no Desktop yet.
const QString privateNotice = QStringLiteral(
    "The selected screenshot folder and Desktop are unavailable. Saving screenshots to a private folder instead.");

QUrl folderURL(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// Folders that exist or not, in the shapes root cannot write to either.
struct Folders {
    // Makes only the places that have to exist. The missing folder and the private one are left
    // out, since the tests rely on their absence at the start.
    Folders()
    {
        QDir(dir.path()).mkpath(QStringLiteral("usable"));
        QDir(dir.path()).mkpath(QStringLiteral("desktop"));
        QFile file(plainFile());
        // Opening for writing is enough to create the file; it stays empty and is closed when the
        // constructor ends.
        file.open(QIODevice::WriteOnly);
        ::mkfifo(QFile::encodeName(fifo()).constData(), 0600);
    }
    QString usable() const { return dir.filePath(QStringLiteral("usable")); }
    QString desktop() const { return dir.filePath(QStringLiteral("desktop")); }
    QString missing() const { return dir.filePath(QStringLiteral("missing")); }
    QString plainFile() const { return dir.filePath(QStringLiteral("plain")); }
    // The parent is a regular file, so this folder does not exist and cannot be created either.
    QString underAFile() const { return plainFile() + QStringLiteral("/folder"); }
    QString fifo() const { return dir.filePath(QStringLiteral("fifo")); }
    // Made only when needed.
    QString privateFolder() const { return dir.filePath(QStringLiteral("cache/Tarnwick/Screenshots")); }
    // A directory no one may create files in, root included.
    static QString readOnly() { return QStringLiteral("/proc"); }

    // Removes the whole tree when the test ends, so each test starts from a new layout.
    QTemporaryDir dir;
};

using FolderOf = QString (*)(const Folders& folders);

// Plain functions rather than paths, because a table is built before any test has its temporary
// directory. Each row names a function, and the test calls it with its own Folders.
QString usableFolder(const Folders& folders)
{
    return folders.usable();
}
QString desktopFolder(const Folders& folders)
{
    return folders.desktop();
}
QString missingFolder(const Folders& folders)
{
    return folders.missing();
}
QString aPlainFile(const Folders& folders)
{
    return folders.plainFile();
}
QString readOnlyFolder(const Folders&)
{
    return Folders::readOnly();
}
QString privateFolder(const Folders& folders)
{
    return folders.privateFolder();
}

// The mode is compared for equality, not tested for single bits: 0700 passes, while 0750 or 0500
// does not. Ownership counts as well, since a folder with the right mode may still be someone
// else's.
bool isPrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.ownerId() == ::geteuid()
        && test::modeBits(info) == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Equality again: 0600 passes, 0644 does not.
bool isPrivateFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && test::modeBits(info) == (QFile::ReadOwner | QFile::WriteOwner);
}

struct FolderCase {
    const char* name;
    FolderOf preferred;
    FolderOf desktop;
    FolderOf expected;
    std::optional<QString> message; // the warning, or the notice of the private folder
};

// Gives every row its own Folders, so a private folder made for one row is not there for the next.
class ScreenshotFolderChoice : public testing::TestWithParam<FolderCase> {
protected:
    Folders folders;
};

TEST_P(ScreenshotFolderChoice, IsThePreferredOneWhenUsableElseDesktopElseAPrivateOne)
{
    // The private folder is offered in every row, also where it must not be used; the existence
    // check below tells the two apart.
    const auto resolved
        = ScreenshotCaptureService::resolvedScreenshotDirectory(folderURL(GetParam().preferred(folders)),
            folderURL(GetParam().desktop(folders)), folderURL(folders.privateFolder()));
    // One column serves two fields. A row with privateNotice expects it as the notice and no
    // warning; a row with desktopWarning expects the reverse; a row without a message expects
    // neither.
    const bool isPrivate = GetParam().message == privateNotice;
    EXPECT_EQ(resolved.url, folderURL(GetParam().expected(folders)));
    EXPECT_EQ(resolved.warning, isPrivate ? std::nullopt : GetParam().message);
    EXPECT_EQ(resolved.notice, isPrivate ? GetParam().message : std::nullopt);
    EXPECT_EQ(QFileInfo::exists(folders.privateFolder()), isPrivate)
        << "the private folder is made only when it is used";
    if (isPrivate) {
        EXPECT_TRUE(isPrivateFolder(folders.privateFolder()));
    }
    // Hidden entries are listed too, so a probe file with a leading dot would not go unnoticed.
    EXPECT_EQ(QDir(folders.usable()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
        << "the write probe leaves nothing behind";
}

// The unusable shapes are first paired with a working Desktop, which must win with its warning.
// The later rows spoil the Desktop as well, in different ways, so only the private folder remains.
INSTANTIATE_TEST_SUITE_P(Places, ScreenshotFolderChoice,
    testing::ValuesIn(std::vector<FolderCase> {
        {"usable", usableFolder, desktopFolder, usableFolder, std::nullopt},
        {"missing", missingFolder, desktopFolder, desktopFolder, desktopWarning},
        {"a file", aPlainFile, desktopFolder, desktopFolder, desktopWarning},
        {"under a file", [](const Folders& folders) { return folders.underAFile(); }, desktopFolder, desktopFolder,
            desktopWarning},
        {"a FIFO", [](const Folders& folders) { return folders.fifo(); }, desktopFolder, desktopFolder, desktopWarning},
        {"read-only", readOnlyFolder, desktopFolder, desktopFolder, desktopWarning},
        {"missing and no desktop", missingFolder, missingFolder, privateFolder, privateNotice},
        {"read-only and the desktop a file", readOnlyFolder, aPlainFile, privateFolder, privateNotice},
        {"a file and the desktop read-only", aPlainFile, readOnlyFolder, privateFolder, privateNotice},
        // The preferred folder is the Desktop itself.
        {"the read-only desktop", readOnlyFolder, readOnlyFolder, privateFolder, privateNotice},
    }),
    test::CaseName());

TEST(ScreenshotFolder, PermissionBitsAloneWouldCallTheReadOnlyFolderWritable)
{
    // Why the folder check creates a file instead of asking for permissions.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root sees every folder as writable";
    // Root gets a yes here although no file can be created in the folder, so a check built on
    // isWritable would have picked it.
    EXPECT_TRUE(QFileInfo(Folders::readOnly()).isWritable());
    const Folders folders;
    // Preferred folder and Desktop are both the read-only one, so the result can only be the
    // private folder if both were turned down.
    EXPECT_EQ(ScreenshotCaptureService::resolvedScreenshotDirectory(
                  folderURL(Folders::readOnly()), folderURL(Folders::readOnly()), folderURL(folders.privateFolder()))
                  .url,
        folderURL(folders.privateFolder()));
}

// What stands where the private fallback folder should be.
struct PrivateFallbackCase {
    const char* name;
    // Prepares the path before the service sees it. It gets the full path of the private folder,
    // whose parents do not exist yet either.
    void (*make)(const QString& path);
    bool usable;
};

// A new Folders for each row, so what one row puts in the fallback's place cannot affect another.
class PrivateScreenshotFolder : public testing::TestWithParam<PrivateFallbackCase> {
protected:
    Folders folders;
};

TEST_P(PrivateScreenshotFolder, IsUsedOnlyWhenItIsTheUsersAloneAfterwards)
{
    GetParam().make(folders.privateFolder());
    // Serves as preferred folder and as Desktop, which leaves the fallback as the only candidate.
    const QUrl missing = folderURL(folders.missing());
    const QUrl fallback = folderURL(folders.privateFolder());
    if (!GetParam().usable) {
        try {
            ScreenshotCaptureService::resolvedScreenshotDirectory(missing, missing, fallback);
            // Reached only when nothing was thrown. It records the failure without throwing, so
            // the handler below does not run.
            ADD_FAILURE() << "expected a failure";
        } catch (const ScreenshotCaptureError& error) {
            EXPECT_EQ(error.kind(), ScreenshotCaptureError::Kind::screenshotFolderUnavailable);
            EXPECT_EQ(error.errorDescription(), QStringLiteral("Could not find a folder to save the screenshot in."));
        }
        return;
    }
    EXPECT_EQ(ScreenshotCaptureService::resolvedScreenshotDirectory(missing, missing, fallback).url, fallback);
    // Checked after the call, not before: the row that starts with 0777 passes only if the service
    // has narrowed the folder to 0700.
    EXPECT_TRUE(isPrivateFolder(folders.privateFolder()));
}

// The ASSERT macros leave only this function. After a failed setup the test is marked as failed,
// but its caller still runs on.
void makeFolder(const QString& path, mode_t mode)
{
    ASSERT_TRUE(QDir().mkpath(path));
    // The mode mkpath gives is cut by the umask; chmod is not, so the folder has exactly the mode
    // asked for.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Rows marked usable are those the service can bring to 0700 itself. In the last row, taking the
// parent twice turns cache/Tarnwick/Screenshots into cache, so a file stands where the outermost
// folder would have to be made.
INSTANTIATE_TEST_SUITE_P(Places, PrivateScreenshotFolder,
    testing::ValuesIn(std::vector<PrivateFallbackCase> {
        {"missing", [](const QString&) {}, true},
        {"open to others", [](const QString& path) { makeFolder(path, 0777); }, true},
        {"already private", [](const QString& path) { makeFolder(path, 0700); }, true},
        // Root may hand a folder to any uid; nobody else on this machine owns 4242.
        {"owned by another user",
            [](const QString& path) {
                // Already 0700, so the foreign owner is the only reason left to refuse it.
                makeFolder(path, 0700);
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4242, 4242), 0);
            },
            false},
        {"a symbolic link",
            [](const QString& path) {
                // The target lies beside the link and is private itself, so the link alone must
                // cause the refusal. Making the target also makes the parent folder that the link
                // needs.
                const QString target = QFileInfo(path).path() + QStringLiteral("/elsewhere");
                makeFolder(target, 0700);
                ASSERT_TRUE(QFile::link(target, path));
            },
            false},
        {"a file", [](const QString& path) { test::writeFile(path, "x"); }, false},
        {"under a file", [](const QString& path) { test::writeFile(QFileInfo(QFileInfo(path).path()).path(), "x"); },
            false},
    }),
    test::CaseName());

struct StampCase {
    const char* name;
    QDateTime instant;
    QTimeZone zone;
    QString expected;
};

// Single-digit month, day, hour, minute and second, so a missing leading zero would show in the
// name.
const QDateTime morning(QDate(2026, 3, 7), QTime(8, 5, 9), QTimeZone::utc());

class ScreenshotFileStamp : public testing::TestWithParam<StampCase> { };

TEST_P(ScreenshotFileStamp, IsInTheGivenTimeZone)
{
    // Upper case with dashes, to show that the name takes the first eight digits and lowers them:
    // ABCDEF12 becomes abcdef12.
    const QString uuid = QStringLiteral("ABCDEF12-3456-7890-ABCD-EF1234567890");
    EXPECT_EQ(
        ScreenshotCaptureService::pngURL(folderURL(QStringLiteral("/shots")), GetParam().instant, uuid, GetParam().zone)
            .toLocalFile(),
        GetParam().expected);
}

// The same instant, 08:05:09 UTC, is 17:05:09 in Tokyo at nine hours ahead and 00:05:09 in Los
// Angeles at eight hours behind, still on 7 March. Daylight saving starts there a day later, so
// the offset is not seven hours.
INSTANTIATE_TEST_SUITE_P(Instants, ScreenshotFileStamp,
    testing::ValuesIn(std::vector<StampCase> {
        {"utc", morning, QTimeZone::utc(), QStringLiteral("/shots/tarnwick-20260307-080509-abcdef12.png")},
        {"tokyo", morning, QTimeZone("Asia/Tokyo"), QStringLiteral("/shots/tarnwick-20260307-170509-abcdef12.png")},
        {"losAngeles", morning, QTimeZone("America/Los_Angeles"),
            QStringLiteral("/shots/tarnwick-20260307-000509-abcdef12.png")},
        {"lastSecondOfTheYear", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), QTimeZone::utc()), QTimeZone::utc(),
            QStringLiteral("/shots/tarnwick-20261231-235959-abcdef12.png")},
    }),
    test::CaseName());

TEST(ScreenshotFileName, HasALowerCaseRandomSuffix)
{
    const QUrl folder = folderURL(QStringLiteral("/shots"));
    // One instant and one zone for both names, so they can differ in nothing but the suffix.
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString first
        = ScreenshotCaptureService::pngURL(folder, now, QUuid::createUuid().toString(QUuid::WithoutBraces), zone)
              .fileName();
    const QString second
        = ScreenshotCaptureService::pngURL(folder, now, QUuid::createUuid().toString(QUuid::WithoutBraces), zone)
              .fileName();
    // Anchored at both ends: eight digits of date, six of time and eight lower-case hex digits,
    // with nothing before or after.
    const QRegularExpression shape(QStringLiteral("^tarnwick-\\d{8}-\\d{6}-[0-9a-f]{8}\\.png$"));
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second) << "two captures in the same second";
}

class ScreenshotCapture : public testing::Test {
protected:
    // Builds a new service from the present value of preferredFolder, so a test must change that
    // member before it calls this.
    ScreenshotCaptureService serviceRunning(const QString& tool) const
    {
        // A local copy lets the lambda own its value instead of capturing the fixture.
        const QUrl preferred = preferredFolder;
        return ScreenshotCaptureService(
            [preferred] {
                TarnwickSettings settings;
                settings.screenshotDirectory = preferred;
                return settings;
            },
            tool, [desktop = folderURL(folders.desktop())] { return desktop; },
            [fallback = folderURL(folders.privateFolder())] { return fallback; });
    }

    QStringList savedIn(const QString& folder) const { return QDir(folder).entryList(QDir::Files); }

    test::FakeScreenshotTools tools;
    Folders folders;
    // Its initialiser reads folders, so it has to stay declared below it.
    QUrl preferredFolder = folderURL(folders.usable());
};

TEST_F(ScreenshotCapture, SavesThePNGInThePreferredFolderAndLoadsIt)
{
    const CapturedScreenshot shot = test::runTask(serviceRunning(tools.savingPNG()).captureInteractive({}));
    EXPECT_EQ(QFileInfo(shot.fileURL.toLocalFile()).absolutePath(), folders.usable());
    // The list must hold exactly one name, the returned one, so no temporary or second file may
    // remain.
    EXPECT_EQ(savedIn(folders.usable()), QStringList {shot.fileURL.fileName()});
    EXPECT_EQ(shot.image.size(), QSize(40, 30));
    EXPECT_TRUE(shot.anchorPoint.has_value());
    EXPECT_EQ(shot.warning, std::nullopt);
}

TEST_F(ScreenshotCapture, EveryScreenshotIsTheUsersAlone)
{
    // The stand-in tool writes through the shell, as any tool may: with the umask's 0644.
    const CapturedScreenshot shot = test::runTask(serviceRunning(tools.savingPNG()).captureInteractive({}));
    // The tool has left the file readable to others, so this holds only if the service narrows the
    // mode after the tool has finished.
    EXPECT_TRUE(isPrivateFile(shot.fileURL.toLocalFile()));
}

TEST_F(ScreenshotCapture, WithoutADesktopLandsInThePrivateFolder)
{
    preferredFolder = folderURL(folders.missing());
    // The Folders constructor made a Desktop; it has to go, or it would be chosen before the
    // private folder.
    ASSERT_TRUE(QDir(folders.desktop()).removeRecursively());
    const CapturedScreenshot shot = test::runTask(serviceRunning(tools.savingPNG()).captureInteractive({}));
    EXPECT_EQ(QFileInfo(shot.fileURL.toLocalFile()).absolutePath(), folders.privateFolder());
    EXPECT_TRUE(isPrivateFolder(folders.privateFolder()));
    EXPECT_TRUE(isPrivateFile(shot.fileURL.toLocalFile()));
    // Falling back this far is reported as a notice alone; the Desktop warning must not come along
    // with it.
    EXPECT_EQ(shot.warning, std::nullopt);
    EXPECT_EQ(shot.notice, privateNotice);
}

TEST_F(ScreenshotCapture, FallsBackToTheDesktopWithItsWarning)
{
    // Only the preferred folder is spoilt; the Desktop from the constructor is still there to take
    // the file.
    preferredFolder = folderURL(folders.missing());
    const CapturedScreenshot shot = test::runTask(serviceRunning(tools.savingPNG()).captureInteractive({}));
    EXPECT_EQ(QFileInfo(shot.fileURL.toLocalFile()).absolutePath(), folders.desktop());
    EXPECT_EQ(shot.warning, desktopWarning);
    EXPECT_EQ(shot.notice, std::nullopt);
}

struct UnreadableImageCase {
    const char* name;
    const char* body;
    qsizetype filesLeft; // a file the tool wrote stays where it is
};

// ScreenshotCapture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScreenshotCaptureUnreadable : public ScreenshotCapture,
                                    public testing::WithParamInterface<UnreadableImageCase> { };

TEST_P(ScreenshotCaptureUnreadable, SuccessWithoutAReadableImageFails)
{
    const QString tool = tools.script(QStringLiteral("tool"), QString::fromUtf8(GetParam().body));
    try {
        test::runTask(serviceRunning(tool).captureInteractive({}));
        ADD_FAILURE() << "expected a failure";
    } catch (const ScreenshotCaptureError& error) {
        EXPECT_EQ(error.kind(), ScreenshotCaptureError::Kind::unreadableImage);
        EXPECT_EQ(error.errorDescription(), QStringLiteral("Could not read the screenshot image."));
    }
    // Counts the tool's own output: 0 where it wrote nothing, 1 where it wrote text that is no
    // image, which the service must not delete.
    EXPECT_EQ(savedIn(folders.usable()).size(), GetParam().filesLeft);
}

// Both scripts exit with 0, so the failure has to come from loading the image and not from the
// status. The second writes to $3, the argument that carries the output path.
INSTANTIATE_TEST_SUITE_P(Tools, ScreenshotCaptureUnreadable,
    testing::Values(UnreadableImageCase {"no file", "exit 0", 0},
        UnreadableImageCase {"not an image", "echo 'not an image' > \"$3\"; exit 0", 1}),
    test::CaseName());

TEST_F(ScreenshotCapture, ToolFailuresReachTheCaller)
{
    // The spaces around the message are there to be trimmed before the caller sees it.
    const QString failing = tools.script(QStringLiteral("failing"), QStringLiteral("echo ' no display ' >&2; exit 2"));
    try {
        test::runTask(serviceRunning(failing).captureInteractive({}));
        ADD_FAILURE() << "expected a failure";
    } catch (const ScreenshotCaptureError& error) {
        EXPECT_EQ(error.errorDescription(), QStringLiteral("no display"));
    }
    try {
        // A path that does not exist stands in the tool's place, so the launch fails before any
        // script could run.
        test::runTask(serviceRunning(folders.missing()).captureInteractive({}));
        ADD_FAILURE() << "expected a failure";
    } catch (const ScreenshotCaptureError& error) {
        EXPECT_EQ(error.kind(), ScreenshotCaptureError::Kind::screenshotToolUnavailable);
    }
    EXPECT_EQ(savedIn(folders.usable()), QStringList());
}

TEST(ScreenshotCaptureTool, DefaultsToTheProgramBesideTheApplication)
{
    EXPECT_EQ(ScreenshotCaptureService::defaultToolPath(),
        QCoreApplication::applicationDirPath() + QStringLiteral("/tarnwick-screencapture"));
}

} // namespace
} // namespace tarnwick
