// Captures through the real xdg-desktop-portal frontend and the test backend.
#include "chat/PortalScreenshot.h"

#include "PortalDesktop.h"
#include "chat/PortalPicture.h"
#include "chat/ScreenshotCaptureError.h"
#include "chat/ScreenshotCaptureService.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

// Runs captures against a private desktop whose portal answers are scripted through control(). The
// answer has to be set before the capture starts.
class PortalScreenshotTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a working desktop.
    void SetUp() override { ASSERT_TRUE(desktop.isReady()) << desktop.problem().toStdString(); }

    // Takes one screenshot through the whole capture service, with the portal as its tool, and
    // returns the finished task. Success and failure both come back in the task, so callers check
    // error() before they take the result.
    test::StartedTask<CapturedScreenshot> capture()
    {
        const QDBusConnection connection = desktop.connection();
        ScreenshotCaptureService service(
            [this] {
                TarnwickSettings settings;
                settings.screenshotDirectory = QUrl::fromLocalFile(folder.path());
                return settings;
            },
            [connection](QString pngPath, std::stop_token token) {
                return capturePortalScreenshot(connection, std::move(pngPath), std::move(token));
            });
        auto task = test::startTask(service.captureInteractive({}));
        // The service is a local object, so the task has to finish before this function returns
        // and destroys it.
        test::spinUntil([&] { return task.done(); });
        return task;
    }

    test::PortalDesktop desktop;
    QTemporaryDir folder;
};

TEST_F(PortalScreenshotTest, ThePortalsPictureIsCopiedIntoTheScreenshotFolderForTheUserAlone)
{
    const QString picture = folder.filePath(u"portal-picture.png"_s);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    desktop.control(u"SetScreenshotAnswer"_s, {u"png"_s, picture});

    auto task = capture();
    ASSERT_FALSE(task.error()) << task.errorText().toStdString();
    const CapturedScreenshot shot = task.take();
    const QFileInfo saved(shot.fileURL.toLocalFile());
    EXPECT_EQ(saved.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_TRUE(saved.fileName().startsWith(u"tarnwick-"_s));
    // Qt reports the rights of the owner and of the current user separately, so both pairs are
    // listed. The exact comparison also rules out any right for the group or others.
    EXPECT_EQ(saved.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Equal bytes show that the picture was copied as it is and not decoded and encoded again.
    EXPECT_EQ(test::readFile(saved.filePath()), test::readFile(picture));
    EXPECT_EQ(shot.image.size(), QSize(40, 30));
    EXPECT_TRUE(desktop.control(u"LastScreenshotInteractive"_s).arguments().value(0).toBool());
}

TEST_F(PortalScreenshotTest, ACancelIsTheQuietCancel)
{
    desktop.control(u"SetScreenshotAnswer"_s, {u"cancel"_s, QString()});
    const auto task = capture();
    const std::optional<ScreenshotCaptureError> error = task.errorAs<ScreenshotCaptureError>();
    ASSERT_TRUE(error) << task.errorText().toStdString();
    EXPECT_EQ(error->kind(), ScreenshotCaptureError::Kind::cancelled);
    // A cancelled capture must not leave an empty or partial file behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

TEST_F(PortalScreenshotTest, AFailureIsTheFailedCaptureError)
{
    desktop.control(u"SetScreenshotAnswer"_s, {u"error"_s, QString()});
    const auto task = capture();
    const std::optional<ScreenshotCaptureError> error = task.errorAs<ScreenshotCaptureError>();
    ASSERT_TRUE(error) << task.errorText().toStdString();
    EXPECT_EQ(error->kind(), ScreenshotCaptureError::Kind::screenshotToolFailed);
    EXPECT_EQ(error->errorDescription(), u"The desktop's screenshot portal could not take the screenshot."_s);
    // Exactly one request reached the portal, so a failure is not followed by a second attempt.
    EXPECT_EQ(desktop.control(u"ScreenshotRequests"_s).arguments().value(0).toInt(), 1);
}

// Makes the file the portal answers with at `path` and gives the path it answers.
struct PortalFileCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get all
    // they need from the path.
    QString (*make)(const QString& path);
    // Whether the capture succeeds with this file; otherwise it must end as an unreadable image.
    bool attached;
};

QString pngFile(const QString& path)
{
    test::writeFile(path, test::pngImage(40, 30, Qt::darkCyan));
    return path;
}

const PortalFileCase portalFiles[] = {
    {"PNG", pngFile, true},
    {"SVG",
        [](const QString& path) {
            test::writeFile(path,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30"/></svg>)");
            return path;
        },
        false},
    {"text",
        [](const QString& path) {
            test::writeFile(path, "not a picture\n");
            return path;
        },
        false},
    // Opening it must not wait for a writer.
    {"FIFO",
        [](const QString& path) {
            test::makeFifo(path);
            return path;
        },
        false},
    // A PNG's start, and a hole up to one byte over the limit: refused before anything is read.
    {"over the limit",
        [](const QString& path) {
            pngFile(path);
            // Here truncate makes the small PNG longer, not shorter. The added part is a hole, so
            // the file reports a size of the limit plus one byte without that much data being
            // written.
            EXPECT_EQ(::truncate(QFile::encodeName(path).constData(), maximumPortalPictureBytes + 1), 0);
            return path;
        },
        false},
    {"link to a PNG",
        [](const QString& path) {
            // The target is a good PNG under another name, so the link itself is the only reason
            // to refuse the answer.
            const QString target = pngFile(path + u".target.png"_s);
            EXPECT_TRUE(QFile::link(target, path));
            return path;
        },
        false},
};

class PortalFile : public PortalScreenshotTest, public testing::WithParamInterface<PortalFileCase> {
protected:
    // Kept apart from the screenshot folder, so the files made for the answer are not counted
    // among what the capture leaves behind.
    QTemporaryDir answers;
};

TEST_P(PortalFile, OnlyARegularPNGIsAttachedAndNothingElseIsLeftBehind)
{
    const QString answered = GetParam().make(answers.filePath(u"portal-picture.png"_s));
    desktop.control(u"SetScreenshotAnswer"_s, {u"png"_s, answered});

    auto task = capture();
    // QDir::System also lists FIFOs and other special files, which QDir::Files alone would miss. A
    // FIFO or a broken link left in the folder would therefore show up.
    const QStringList saved = QDir(folder.path()).entryList(QDir::Files | QDir::System);
    if (GetParam().attached) {
        ASSERT_FALSE(task.error()) << task.errorText().toStdString();
        EXPECT_EQ(task.take().image.size(), QSize(40, 30));
        EXPECT_EQ(saved.size(), 1);
        // The checks below are for refused files and would fail for a picture that was attached.
        return;
    }
    const std::optional<ScreenshotCaptureError> error = task.errorAs<ScreenshotCaptureError>();
    ASSERT_TRUE(error) << task.errorText().toStdString();
    EXPECT_EQ(error->kind(), ScreenshotCaptureError::Kind::unreadableImage);
    EXPECT_EQ(saved, QStringList()) << "nothing is left in the screenshot folder";
}

INSTANTIATE_TEST_SUITE_P(Answers, PortalFile, testing::ValuesIn(portalFiles), test::CaseName());

// Restores the process's file mode mask when it goes.
class ScopedUmask {
public:
    // umask sets the new mask and returns the old one in a single call, so the old value has to be
    // kept here to be put back later.
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) { }
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// The copy is the portal flow's own work, before anything else could narrow its mode.
TEST_F(PortalScreenshotTest, TheCopyIsCreatedPrivateUnderTheUsualUmask)
{
    const QTemporaryDir answers;
    desktop.control(u"SetScreenshotAnswer"_s, {u"png"_s, pngFile(answers.filePath(u"picture.png"_s))});
    // With this mask, a file created with mode 0666 ends up as 0644. A result of 0600 must
    // therefore come from the copying code and not from the test process's own mask.
    const ScopedUmask usual(022);
    const QString copy = folder.filePath(u"copy.png"_s);

    // Calls the portal function directly, without the capture service, so the mode seen below is
    // the one this function gave the file.
    auto task = test::startTask(capturePortalScreenshot(desktop.connection(), copy, {}));
    test::spinUntil([&] { return task.done(); });
    ASSERT_FALSE(task.error()) << task.errorText().toStdString();
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &info), 0);
    // The mask 07777 drops the file type from st_mode and keeps the permission and special bits,
    // so a stray setuid or sticky bit would fail the check too.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

} // namespace
} // namespace tarnwick
