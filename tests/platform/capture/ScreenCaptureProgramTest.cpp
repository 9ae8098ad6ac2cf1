// The built tarnwick-screencapture on the real X server, driven by xdotool the way a user would.
#include "CaptureProgram.h"
#include "PatternWindow.h"
#include "TestFolders.h"
#include "support/CaseName.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick::test {
namespace {

using tarnwick::test::PrintTo;

using namespace Qt::StringLiterals;

// In screen coordinates, covering x 200 to 599 and y 150 to 449. The areas the tests compare must
// lie inside it, since expectedPixels cuts them out of the pattern.
const QRect patternGeometry(200, 150, 400, 300);

// The order counts: the command line cases below expect swapped options to be refused.
QStringList captureArguments(const QString& path)
{
    return {u"-i"_s, u"-x"_s, path};
}

// Moves the area from screen to pattern coordinates: one at (250, 200) starts at (50, 50) in the
// pattern, because the window's corner is at (200, 150).
QImage expectedPixels(const PatternWindow& window, const QRect& screenArea)
{
    return window.pattern().copy(screenArea.translated(-patternGeometry.topLeft()));
}

// Ending in a newline while holding exactly one rules out empty text, a missing line end and a
// second line.
void expectOneLine(const QString& text)
{
    EXPECT_TRUE(text.endsWith(u'\n')) << text.toStdString();
    EXPECT_EQ(text.count(u'\n'), 1) << text.toStdString();
}

// Gives each test an empty folder and the pattern on screen before the program starts, as the
// saved pixels are later compared with that pattern. A fatal failure in SetUp keeps the test body
// from running.
class ScreenCaptureProgram : public testing::Test {
protected:
    void SetUp() override
    {
        // With another Qt platform plugin the pattern would not be a window on the X server that
        // xdotool drives.
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(pattern.showOnScreen());
    }

    QTemporaryDir dir;
    PatternWindow pattern {patternGeometry};
};

// The area's far edge is exclusive, so its size is the distance dragged: (250, 200) to (450, 330)
// gives 200 by 130. When dragging up and left, the end point becomes the top left corner: (480,
// 400) to (300, 260) gives 180 by 140 at (300, 260).
struct DragCase {
    const char* name;
    QPoint from;
    QPoint to;
    QRect area;
};

class ScreenCaptureDrag : public ScreenCaptureProgram, public testing::WithParamInterface<DragCase> { };

TEST_P(ScreenCaptureDrag, SavesExactlyTheDraggedPixels)
{
    const DragCase& entry = GetParam();
    const QString path = dir.filePath(u"shot.png"_s);
    CaptureRun run(captureArguments(path));
    // The drag has to wait for this, as input sent earlier could miss the selection.
    ASSERT_TRUE(run.waitUntilSelecting());
    ASSERT_EQ(xdotool(dragCommands(entry.from, entry.to)), 0);
    const ProgramExit exit = run.waitForExit();
    ASSERT_TRUE(exit.exitedNormally) << exit.standardError.toStdString();
    EXPECT_EQ(exit.code, 0) << exit.standardError.toStdString();
    EXPECT_EQ(exit.standardError, QString());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Checks the signature on the raw bytes, apart from the decoding below.
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
    const QImage saved(path, "PNG");
    // A wrong size ends the test here, before the pixel comparison could fail for that reason
    // alone. The conversion after it is needed because a loaded PNG may have another pixel format.
    ASSERT_EQ(saved.size(), entry.area.size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), expectedPixels(pattern, entry.area));
    EXPECT_EQ(folderEntries(dir.path()), QStringList {u"shot.png"_s}) << "no temporary file stays behind";
}

INSTANTIATE_TEST_SUITE_P(Drags, ScreenCaptureDrag,
    testing::Values(DragCase {"down and right", {250, 200}, {450, 330}, QRect(250, 200, 200, 130)},
        DragCase {"up and left", {480, 400}, {300, 260}, QRect(300, 260, 180, 140)},
        DragCase {"a single pixel", {300, 300}, {301, 301}, QRect(300, 300, 1, 1)}),
    CaseName());

// Looks at the screen in the middle of a drag: the button stays down while the pixels are checked
// and is released only afterwards, which lets the program save and exit.
TEST_F(ScreenCaptureProgram, ShowsTheSelectionUndimmedOverTheDimmedScreen)
{
    CaptureRun run(captureArguments(dir.filePath(u"shot.png"_s)));
    ASSERT_TRUE(run.waitUntilSelecting());
    ASSERT_EQ(xdotool(u"mousemove 250 200 sleep 0.05 mousedown 1 sleep 0.05 mousemove 400 300"_s), 0);

    // Inside the selection (clear of its outline) the frozen pixels show as they are; outside it
    // they are darker.
    const QRect inside(253, 203, 144, 94);
    // Outside the selection but still on the pattern, 20 pixels in from its corner both ways. The
    // pattern there is (100, 60, 104), so every channel has room to become strictly darker.
    const QPoint outside(220, 170);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    bool shown = false;
    while (!shown && !deadline.hasExpired()) {
        // Grabs the whole screen so that screen coordinates can index the image directly, which
        // holds while the primary screen starts at the origin.
        const QImage now = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb original = pattern.pattern().pixel(outside - patternGeometry.topLeft());
        const QRgb dimmed = now.pixel(outside);
        // Both conditions must hold in the same grab. The loop repeats because the program may not
        // yet have drawn the latest pointer position when xdotool returns.
        shown = now.copy(inside) == expectedPixels(pattern, inside) && qRed(dimmed) < qRed(original)
            && qGreen(dimmed) < qGreen(original) && qBlue(dimmed) < qBlue(original);
        if (!shown)
            QTest::qWait(20);
    }
    EXPECT_TRUE(shown);

    ASSERT_EQ(xdotool(u"mouseup 1"_s), 0);
    const ProgramExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exitedNormally);
    EXPECT_EQ(exit.code, 0) << exit.standardError.toStdString();
    // The drag went from (250, 200) to (400, 300), hence 150 by 100.
    EXPECT_EQ(QImage(dir.filePath(u"shot.png"_s)).size(), QSize(150, 100));
}

// The commands are a complete xdotool sequence, which must also release whatever it presses, since
// the X server keeps keys and buttons down after xdotool ends.
struct CancelCase {
    const char* name;
    QString commands;
};

class ScreenCaptureCancel : public ScreenCaptureProgram, public testing::WithParamInterface<CancelCase> { };

// Cancelling has a status of its own: 1 with nothing on standard error, where a saved shot gives 0
// and a failure 2 or more.
TEST_P(ScreenCaptureCancel, WritesNothing)
{
    CaptureRun run(captureArguments(dir.filePath(u"shot.png"_s)));
    ASSERT_TRUE(run.waitUntilSelecting());
    ASSERT_EQ(xdotool(GetParam().commands), 0);
    const ProgramExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exitedNormally);
    EXPECT_EQ(exit.code, 1) << exit.standardError.toStdString();
    EXPECT_EQ(exit.standardError, QString());
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
}

// The drag without width moves from (300, 200) to (300, 400): 200 pixels high but 0 wide, so there
// is nothing to save. In the two cases that cancel during a drag, the button comes up only after
// the cancelling input, so the release cannot complete the selection first.
INSTANTIATE_TEST_SUITE_P(Gestures, ScreenCaptureCancel,
    testing::ValuesIn(std::vector<CancelCase> {
        {"escape", u"keydown Escape sleep 0.1 keyup Escape"_s},
        {"right click", u"mousemove 300 300 sleep 0.05 click 3"_s},
        {"click without a drag", u"mousemove 300 300 sleep 0.05 click 1"_s},
        {"drag without width", dragCommands({300, 200}, {300, 400})},
        {"escape during a drag",
            u"mousemove 300 200 mousedown 1 sleep 0.05 mousemove 400 300 sleep 0.05 "
            "keydown Escape sleep 0.1 keyup Escape mouseup 1"_s},
        {"right click during a drag",
            u"mousemove 300 200 mousedown 1 sleep 0.05 mousemove 400 300 sleep 0.05 "
            "click 3 sleep 0.05 mouseup 1"_s},
    }),
    CaseName());

// Terminates the program with the button down and a selection open, and expects the same status as
// a cancelled selection.
TEST_F(ScreenCaptureProgram, StopsCleanlyWhenTerminatedWhileSelecting)
{
    const QString path = dir.filePath(u"shot.png"_s);
    CaptureRun run(captureArguments(path));
    ASSERT_TRUE(run.waitUntilSelecting());
    ASSERT_EQ(xdotool(u"mousemove 250 200 mousedown 1 sleep 0.05 mousemove 400 300"_s), 0);
    run.terminate();
    const ProgramExit exit = run.waitForExit();
    // Sent only after the exit, so it cannot finish the drag and save a file. It is still needed,
    // as the button would otherwise stay pressed on the server for the tests that follow.
    xdotool(u"mouseup 1"_s);
    EXPECT_TRUE(exit.exitedNormally);
    EXPECT_EQ(exit.code, 1) << exit.standardError.toStdString();
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
    // xdotool search ends with status 1 when no window matches. The name is a regular expression
    // in which each dot matches any character, here the spaces.
    EXPECT_EQ(xdotool(u"search --name Tarnwick.Screen.Capture"_s), 1) << "no window stays behind";
}

// Another holder has the input when the program starts, and gives it up while the program is
// waiting. The run must then go on to a normal capture.
TEST_F(ScreenCaptureProgram, WaitsForInputHeldElsewhereBeforeSelecting)
{
    HeldInput other;
    ASSERT_TRUE(other.held());
    CaptureRun run(captureArguments(dir.filePath(u"shot.png"_s)));
    // With --sync the search blocks until a visible window matches. The release below therefore
    // comes after the program has its window up, not before it has started.
    ASSERT_EQ(xdotool(u"search --sync --onlyvisible --name Tarnwick.Screen.Capture"_s), 0);
    other.release();
    ASSERT_TRUE(run.waitUntilSelecting());
    ASSERT_EQ(xdotool(dragCommands({250, 200}, {350, 300})), 0);
    const ProgramExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exitedNormally);
    EXPECT_EQ(exit.code, 0) << exit.standardError.toStdString();
    EXPECT_EQ(QImage(dir.filePath(u"shot.png"_s)).size(), QSize(100, 100));
}

// Nothing releases the input before the program ends, so the exit has to come from the program
// giving up by itself.
TEST_F(ScreenCaptureProgram, FailsWhenInputStaysHeldElsewhere)
{
    // Must live until the program has exited, as letting go earlier would allow the selection to
    // start.
    HeldInput other;
    ASSERT_TRUE(other.held());
    CaptureRun run(captureArguments(dir.filePath(u"shot.png"_s)));
    const ProgramExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exitedNormally);
    EXPECT_GE(exit.code, 2);
    EXPECT_TRUE(exit.standardError.contains(u"holds the keyboard or pointer"_s)) << exit.standardError.toStdString();
    expectOneLine(exit.standardError);
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
    EXPECT_EQ(xdotool(u"search --name Tarnwick.Screen.Capture"_s), 1) << "no window stays behind";
}

class ScreenCaptureUnwritable : public ScreenCaptureProgram, public testing::WithParamInterface<UnwritablePath> { };

// The selection still starts and the drag is made as usual: a path that cannot be written is
// reported when saving, not at the start.
TEST_P(ScreenCaptureUnwritable, FailsAndLeavesNothing)
{
    const QString path = GetParam().make(dir.path());
    ASSERT_FALSE(path.isEmpty());
    // Taken after make, which may itself have created a file or folder here. Comparing with this
    // list later shows only what the program left.
    const QStringList before = folderEntries(dir.path());
    CaptureRun run(captureArguments(path));
    ASSERT_TRUE(run.waitUntilSelecting());
    ASSERT_EQ(xdotool(dragCommands({250, 200}, {350, 300})), 0);
    const ProgramExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exitedNormally);
    EXPECT_GE(exit.code, 2);
    EXPECT_TRUE(exit.standardError.startsWith(u"Cannot save the screenshot to "_s + path + u": "_s))
        << exit.standardError.toStdString();
    expectOneLine(exit.standardError);
    EXPECT_EQ(folderEntries(dir.path()), before);
    // Matters for the existing folder, where the path itself could have received a stray file. For
    // the other two paths there is no such folder and the list is empty anyway.
    EXPECT_TRUE(folderEntries(path).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Paths, ScreenCaptureUnwritable, testing::ValuesIn(unwritablePaths()), CaseName());

struct UsageCase {
    const char* name;
    QStringList arguments;
};

// Does without the pattern window, because these runs are expected to end before anything is
// selected.
class ScreenCaptureCommandLine : public testing::TestWithParam<UsageCase> { };

TEST_P(ScreenCaptureCommandLine, OtherUsageEndsWithStatusTwo)
{
    CaptureRun run(GetParam().arguments);
    const ProgramExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exitedNormally);
    EXPECT_EQ(exit.code, 2);
    // Compares the whole output, so even one additional line on standard error fails.
    EXPECT_EQ(exit.standardError, u"usage: tarnwick-screencapture -i -x PATH\n"_s);
}

// Only -i, -x and one path, in that order, is proper usage; each case departs from it in one way
// or gives nothing at all.
INSTANTIATE_TEST_SUITE_P(Arguments, ScreenCaptureCommandLine,
    testing::ValuesIn(std::vector<UsageCase> {
        {"none", {}},
        {"noSilentOption", {u"-i"_s, u"/tmp/shot.png"_s}},
        {"optionsSwapped", {u"-x"_s, u"-i"_s, u"/tmp/shot.png"_s}},
        {"extraArgument", {u"-i"_s, u"-x"_s, u"/tmp/shot.png"_s, u"more"_s}},
    }),
    CaseName());

// An empty display or waylandDisplay leaves that variable unset, rather than set to an empty
// value. The message needs to be only a part of the error line.
struct SessionCase {
    const char* name;
    QString display;
    QString waylandDisplay;
    QString message;
};

class ScreenCaptureSession : public testing::TestWithParam<SessionCase> { };

TEST_P(ScreenCaptureSession, FailsClearlyWithoutAnX11Display)
{
    const SessionCase& entry = GetParam();
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test runs with a working DISPLAY of its own. Without these removals the program would
    // inherit it and find the very server that should be out of reach.
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"XDG_SESSION_TYPE"_s, entry.waylandDisplay.isEmpty() ? u"x11"_s : u"wayland"_s);
    if (!entry.display.isEmpty())
        environment.insert(u"DISPLAY"_s, entry.display);
    if (!entry.waylandDisplay.isEmpty())
        environment.insert(u"WAYLAND_DISPLAY"_s, entry.waylandDisplay);
    CaptureRun run(captureArguments(dir.filePath(u"shot.png"_s)), environment);
    const ProgramExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exitedNormally);
    EXPECT_GE(exit.code, 2);
    EXPECT_TRUE(exit.standardError.contains(entry.message)) << exit.standardError.toStdString();
    expectOneLine(exit.standardError);
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
}

// The display that cannot be opened must be named in quotes in the message, so the case looks for
// ":65000" with its quotation marks.
INSTANTIATE_TEST_SUITE_P(Sessions, ScreenCaptureSession,
    testing::ValuesIn(std::vector<SessionCase> {
        {"wayland without X11", {}, u"wayland-0"_s, u"Wayland"_s},
        {"no display", {}, {}, u"no display is available"_s},
        {"unreachable display", u":65000"_s, {}, u"\":65000\" cannot be opened"_s},
    }),
    CaseName());

} // namespace
} // namespace tarnwick::test
