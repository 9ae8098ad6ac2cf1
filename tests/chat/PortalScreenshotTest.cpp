// Captures through the real xdg-desktop-portal frontend and the test backend.
#include "chat/PortalScreenshot.h"

#include "PortalDesktop.h"
#include "chat/ScreenshotCaptureError.h"
#include "chat/ScreenshotCaptureService.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

class PortalScreenshotTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(desktop.isReady()) << desktop.problem().toStdString(); }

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
    EXPECT_EQ(saved.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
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
    EXPECT_EQ(desktop.control(u"ScreenshotRequests"_s).arguments().value(0).toInt(), 1);
}

} // namespace
} // namespace tarnwick
