// The capture service running the real capture program on the real X server: the contract
// between the two, end to end.
#include "CaptureProgram.h"
#include "PatternWindow.h"

#include "chat/ScreenshotCaptureService.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarnwick::test {
namespace {

using namespace Qt::StringLiterals;

// Holds its own copy of the service, which must outlive the capture even when a test ends early.
QCoro::Task<CapturedScreenshot> capture(ScreenshotCaptureService service)
{
    co_return co_await service.captureInteractive({});
}

// Covers x 200 to 600 and y 150 to 450, so the drag in dragCapture stays inside the window and no
// other part of the desktop gets into the image.
const QRect patternGeometry(200, 150, 400, 300);

// Drags out (250, 200)-(450, 330) over a pattern window with the service's program.
std::optional<CapturedScreenshot> dragCapture(const PatternWindow& pattern, const ScreenshotCaptureService& service)
{
    const auto captured = startTask(capture(service));
    // The second condition means the selection is ready for input. The first ends the wait as well
    // when the capture fails before it gets that far, and the check below then reports its error.
    spinUntil([&] { return captured.done() || keyboardAndPointerHeldElsewhere(); });
    EXPECT_FALSE(captured.done()) << captured.errorText().toStdString();
    if (captured.done())
        return std::nullopt;
    EXPECT_EQ(xdotool(dragCommands({250, 200}, {450, 330})), 0);
    spinUntil([&] { return captured.done(); });
    EXPECT_TRUE(captured.value()) << captured.errorText().toStdString();
    if (captured.value()) {
        // The drag's corners give a width of 450 - 250 = 200 and a height of 330 - 200 = 130.
        // Moved by the window's origin (200, 150), the area starts at (50, 50) in the pattern.
        // Converting to RGB32 keeps a different image format from counting as a difference.
        const QRect area(250, 200, 200, 130);
        EXPECT_EQ(captured.value()->image.convertToFormat(QImage::Format_RGB32),
            pattern.pattern().copy(area.translated(-patternGeometry.topLeft())));
    }
    return captured.value();
}

QString programPath()
{
    return qEnvironmentVariable("TARNWICK_TEST_BIN_DIR") + u"/tarnwick-screencapture"_s;
}

TEST(CaptureServiceWithProgram, ReturnsTheDraggedImageAndThePointerPosition)
{
    PatternWindow pattern(patternGeometry);
    ASSERT_TRUE(pattern.showOnScreen());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    TarnwickSettings settings;
    settings.screenshotDirectory = QUrl::fromLocalFile(folder.path());
    // The lambda copies the settings when it is created, so the folder has to be set before this
    // line.
    const ScreenshotCaptureService service([settings] { return settings; }, programPath());

    const std::optional<CapturedScreenshot> shot = dragCapture(pattern, service);
    ASSERT_TRUE(shot);
    EXPECT_EQ(QFileInfo(shot->fileURL.toLocalFile()).dir(), QDir(folder.path()));
    EXPECT_TRUE(QFileInfo(shot->fileURL.toLocalFile()).fileName().startsWith(u"tarnwick-"_s));
    // The anchor is where the button was released, in global coordinates, not the selection's
    // top-left corner.
    EXPECT_EQ(shot->anchorPoint, QPointF(450, 330));
    EXPECT_EQ(shot->warning, std::nullopt);
}

// The temporary home gets neither a Pictures nor a Desktop folder, and the screenshot is expected
// in the cache folder instead. That counts as a notice for the user, not as a warning.
TEST(CaptureServiceWithProgram, WithoutADesktopTheScreenshotIsTheUsersAlone)
{
    PatternWindow pattern(patternGeometry);
    ASSERT_TRUE(pattern.showOnScreen());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Keeps the test out of the real user's cache and makes the expected path predictable. It has
    // to stay set until the capture is done.
    const ScopedEnvironmentVariable cache("XDG_CACHE_HOME", QFile::encodeName(home.filePath(u".cache"_s)));

    TarnwickSettings settings;
    settings.screenshotDirectory = QUrl::fromLocalFile(home.filePath(u"Pictures"_s));
    const QUrl desktop = QUrl::fromLocalFile(home.filePath(u"Desktop"_s));
    const ScreenshotCaptureService service(
        [settings] { return settings; }, programPath(), [desktop] { return desktop; });

    const std::optional<CapturedScreenshot> shot = dragCapture(pattern, service);
    ASSERT_TRUE(shot);
    const QFileInfo file(shot->fileURL.toLocalFile());
    EXPECT_EQ(file.absolutePath(), home.filePath(u".cache/Tarnwick/Screenshots"_s));
    // The modes are compared for equality, so one extra bit for group or others fails: 0600 for
    // the file and 0700 for its folder.
    EXPECT_EQ(modeBits(file), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(modeBits(QFileInfo(file.absolutePath())), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(shot->warning, std::nullopt) << "nothing failed";
    EXPECT_NE(shot->notice, std::nullopt);
}

} // namespace
} // namespace tarnwick::test
