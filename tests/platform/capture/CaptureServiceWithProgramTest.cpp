// The capture service running the real capture program on the real X server: the contract
// between the two, end to end.
#include "CaptureProgram.h"
#include "PatternWindow.h"

#include "chat/ScreenshotCaptureService.h"
#include "support/RunTask.h"

#include <QDir>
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

TEST(CaptureServiceWithProgram, ReturnsTheDraggedImageAndThePointerPosition)
{
    const QRect patternGeometry(200, 150, 400, 300);
    PatternWindow pattern(patternGeometry);
    ASSERT_TRUE(pattern.showOnScreen());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    TarnwickSettings settings;
    settings.screenshotDirectory = QUrl::fromLocalFile(folder.path());
    const ScreenshotCaptureService service(
        [settings] { return settings; }, qEnvironmentVariable("TARNWICK_TEST_BIN_DIR") + u"/tarnwick-screencapture"_s);

    const auto captured = startTask(capture(service));
    spinUntil([&] { return captured.done() || keyboardAndPointerHeldElsewhere(); });
    ASSERT_FALSE(captured.done()) << captured.errorText().toStdString();
    ASSERT_EQ(xdotool(dragCommands({250, 200}, {450, 330})), 0);
    spinUntil([&] { return captured.done(); });

    ASSERT_TRUE(captured.value()) << captured.errorText().toStdString();
    const CapturedScreenshot& shot = *captured.value();
    const QRect area(250, 200, 200, 130);
    EXPECT_EQ(shot.image.convertToFormat(QImage::Format_RGB32),
        pattern.pattern().copy(area.translated(-patternGeometry.topLeft())));
    EXPECT_EQ(QFileInfo(shot.fileURL.toLocalFile()).dir(), QDir(folder.path()));
    EXPECT_TRUE(QFileInfo(shot.fileURL.toLocalFile()).fileName().startsWith(u"tarnwick-"_s));
    EXPECT_EQ(shot.anchorPoint, QPointF(450, 330));
    EXPECT_EQ(shot.warning, std::nullopt);
}

} // namespace
} // namespace tarnwick::test
