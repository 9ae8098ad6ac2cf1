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

struct Outcome {
    std::optional<CapturedScreenshot> screenshot;
    QString error;
    bool done = false;
};

QCoro::Task<void> capture(ScreenshotCaptureService service, Outcome* outcome)
{
    try {
        outcome->screenshot = co_await service.captureInteractive({});
    } catch (const std::exception& error) {
        outcome->error = QString::fromUtf8(error.what());
    }
    outcome->done = true;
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

    Outcome outcome;
    capture(service, &outcome);
    spinUntil([&] { return outcome.done || keyboardAndPointerHeldElsewhere(); });
    ASSERT_FALSE(outcome.done) << outcome.error.toStdString();
    ASSERT_EQ(xdotool(dragCommands({250, 200}, {450, 330})), 0);
    spinUntil([&] { return outcome.done; });

    ASSERT_TRUE(outcome.screenshot) << outcome.error.toStdString();
    const CapturedScreenshot& shot = *outcome.screenshot;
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
