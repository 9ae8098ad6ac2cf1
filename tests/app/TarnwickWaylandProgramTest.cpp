// The real tarnwick program in a Wayland session (weston with XWayland) whose desktop portals are
// the real xdg-desktop-portal frontend over the test backend.
#include "PortalDesktop.h"
#include "WestonDesktop.h"
#include "app/TarnwickProcess.h"
#include "model/TarnwickSettingsStore.h"
#include "platform/hotkeys/OtherXClient.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/Xdotool.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::OtherXClient;
using test::PortalDesktop;
using test::PrintTo;
using test::ProgramSession;
using test::TarnwickProcess;

// Both shortcuts under test use Ctrl+Shift, so one modifier mask serves both key grabs.
constexpr quint16 xCtrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;

// Constructing the fixture brings up the compositor and the portal; SetUp() then checks both and
// writes the settings. The program itself runs only once a test calls start() or makes m_tarnwick,
// so a test can still prepare the portal's answers before that.
class TarnwickOnWayland : public testing::Test {
protected:
    explicit TarnwickOnWayland(PortalDesktop::Options options = {}) : m_portal(options) { }

    void SetUp() override
    {
        ASSERT_TRUE(m_weston.isReady()) << m_weston.problem().toStdString();
        ASSERT_TRUE(m_portal.isReady()) << m_portal.problem().toStdString();
        // xdotool and the other X client of this test talk to XWayland.
        m_previousDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_weston.xDisplay().toLocal8Bit());
        // The settings file is written before the program is launched, so that its captures go to
        // the folder that screenshots() lists.
        TarnwickSettingsStore store(m_session.settingsFilePath());
        TarnwickSettings settings = store.load();
        settings.screenshotDirectory = QUrl::fromLocalFile(m_screenshots.path());
        store.save(settings);
    }

    void TearDown() override
    {
        // The program ends first, while the compositor and the portal it talks to are still
        // running.
        m_tarnwick.reset();
        qputenv("DISPLAY", m_previousDisplay);
    }

    QProcessEnvironment environment() const
    {
        // The environment is built in layers: weston's values replace the session's DISPLAY,
        // WAYLAND_DISPLAY and XDG_SESSION_TYPE, and the portal's layer goes over the result.
        return m_portal.sessionEnvironment(m_weston.sessionEnvironment(m_session.environment()));
    }

    void start(const QStringList& arguments = {})
    {
        m_tarnwick = std::make_unique<TarnwickProcess>(environment(), TarnwickProcess::builtProgram(), arguments);
        ASSERT_TRUE(m_tarnwick->waitUntilInTray()) << m_tarnwick->standardError().toStdString();
        // Whatever is visible now counts as the tray icon from here on. An overlay already open at
        // this point would be missed by overlays(), so tests open theirs after start().
        m_trayWindows = windows();
    }

    // The program's visible windows, by their X window ids.
    QStringList windows() const
    {
        const QByteArray found = test::xdotoolOutput(u"search --onlyvisible --pid %1"_s.arg(m_tarnwick->processId()));
        // The output has one window id per line. With no match it is empty, and skipping empty
        // parts then gives an empty list instead of one blank id.
        return QString::fromLatin1(found).split(u'\n', Qt::SkipEmptyParts);
    }

    // Its visible windows besides the tray icon's (whose window bears the name "Tarnwick" too).
    qsizetype overlays() const
    {
        // Windows are told apart by id: with the tray window A in the snapshot and A and B visible
        // now, one overlay is left.
        QStringList found = windows();
        for (const QString& tray : m_trayWindows)
            found.removeAll(tray);
        return found.size();
    }

    bool waitForOverlays(qsizetype count) const
    {
        // The count must match exactly, so a second overlay fails a wait for one. A timeout
        // records its own failure with the program's error output, and callers need no message.
        const bool reached = QTest::qWaitFor([&] { return overlays() == count; }, 10'000);
        if (!reached)
            ADD_FAILURE() << overlays() << " windows besides the tray icon; "
                          << m_tarnwick->standardError().toStdString();
        return reached;
    }

    // A reply without arguments turns into an empty list, so a test that polls this simply keeps
    // waiting.
    QStringList binds() const { return m_portal.control(u"Binds"_s).arguments().value(0).toStringList(); }

    // The name filter leaves out portal.png, which the capture tests put in the same folder as the
    // portal's source picture.
    QStringList screenshots() const { return QDir(m_screenshots.path()).entryList({u"tarnwick-*.png"_s}, QDir::Files); }

    // Runs `tarnwick ARGUMENT` beside the running instance; whether it ended at once and well.
    bool runCommand(const QString& argument)
    {
        // The command gets the same environment as the running instance, so both belong to one
        // session.
        TarnwickProcess command(environment(), TarnwickProcess::builtProgram(), {argument});
        const bool ended = command.waitForExit();
        EXPECT_EQ(command.exitCode(), 0) << command.standardError().toStdString();
        return ended && command.exitCode() == 0;
    }

    // The order of these members matters: m_weston is built from m_session's runtime folder, and
    // destruction runs in reverse, so the session goes last.
    ProgramSession m_session;
    test::WestonDesktop m_weston {m_session.runtimeFolder()};
    PortalDesktop m_portal;
    QTemporaryDir m_screenshots;
    std::unique_ptr<TarnwickProcess> m_tarnwick;
    QStringList m_trayWindows;
    QByteArray m_previousDisplay;
};

TEST_F(TarnwickOnWayland, BindsBothShortcutsThroughThePortalAndGrabsNoKeys)
{
    start();
    // The tray icon does not wait for the shortcuts, so the binds are polled for after start().
    ASSERT_TRUE(QTest::qWaitFor([&] { return binds().size() >= 2; }, 10'000));
    QStringList bound = binds();
    bound.sort();
    EXPECT_EQ(bound, (QStringList {u"capture=CTRL+SHIFT+2"_s, u"quick-chat=CTRL+SHIFT+space"_s}));

    OtherXClient other;
    // X lets only one client hold a grab for a key and modifier pair. That this client gets both
    // grabs shows that the program took neither.
    EXPECT_TRUE(other.grabKey(11, xCtrlShift)) << "Ctrl+Shift+2 is grabbed on X";
    EXPECT_TRUE(other.grabKey(65, xCtrlShift)) << "Ctrl+Shift+Space is grabbed on X";
}

TEST_F(TarnwickOnWayland, QuickChatActivationShowsAndHidesTheOverlay)
{
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return binds().size() >= 2; }, 10'000));
    m_portal.control(u"Activate"_s, {u"quick-chat"_s});
    // The overlay must be seen before the second activation, or the wait for none could succeed
    // before it ever opened.
    EXPECT_TRUE(waitForOverlays(1));
    m_portal.control(u"Activate"_s, {u"quick-chat"_s});
    EXPECT_TRUE(waitForOverlays(0));
}

struct CaptureCase {
    const char* name;
    QString answer;
    bool overlayShown;
    qsizetype savedPictures;
};

class TarnwickCaptureOnWayland : public TarnwickOnWayland, public testing::WithParamInterface<CaptureCase> { };

TEST_P(TarnwickCaptureOnWayland, CaptureActivationTakesThePortalsScreenshot)
{
    const QString picture = m_screenshots.filePath(u"portal.png"_s);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    ASSERT_TRUE(image.save(picture));
    // The answer is set before the program starts, so the first request already meets it.
    m_portal.control(u"SetScreenshotAnswer"_s, {GetParam().answer, picture});
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return binds().size() >= 2; }, 10'000));

    m_portal.control(u"Activate"_s, {u"capture"_s});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_portal.control(u"ScreenshotRequests"_s).arguments().value(0).toInt() == 1; }, 10'000));
    EXPECT_TRUE(m_portal.control(u"LastScreenshotInteractive"_s).arguments().value(0).toBool());
    if (GetParam().overlayShown) {
        EXPECT_TRUE(waitForOverlays(1));
    } else {
        // The program hears the portal's answer before a later activation, which would hide an
        // overlay the cancel showed instead of showing it.
        m_portal.control(u"Activate"_s, {u"quick-chat"_s});
        EXPECT_TRUE(waitForOverlays(1));
    }
    EXPECT_EQ(screenshots().size(), GetParam().savedPictures);
}

// A failed capture still opens the overlay, with no picture saved, while a cancelled one opens
// nothing.
INSTANTIATE_TEST_SUITE_P(Answers, TarnwickCaptureOnWayland,
    testing::Values(CaptureCase {"picture", u"png"_s, true, 1}, CaptureCase {"cancel", u"cancel"_s, false, 0},
        CaptureCase {"failure", u"error"_s, true, 0}),
    test::CaseName());

class TarnwickWithAPortalStillStarting : public TarnwickOnWayland {
protected:
    TarnwickWithAPortalStillStarting() : TarnwickOnWayland({.frontendStartsWhenLet = true}) { }
};

// As at login: the portal's frontend is still starting when the program asks it, and comes up
// (and answers) three seconds after the program's start.
TEST_F(TarnwickWithAPortalStillStarting, TheTrayIconComesBeforeThePortalAnswersAndTheShortcutsBindAfter)
{
    // The timer is set before start() so that the three seconds cover the launch. It fires in an
    // event loop, at the latest in the wait for the binds.
    QTimer::singleShot(3000, [this] { m_portal.letFrontendStart(); });
    start();
    EXPECT_FALSE(m_portal.isFrontendUp()) << "the icon came only after the portal was up";

    ASSERT_TRUE(QTest::qWaitFor([&] { return binds().size() >= 2; }, 10'000))
        << m_tarnwick->standardError().toStdString();
    QStringList bound = binds();
    bound.sort();
    EXPECT_EQ(bound, (QStringList {u"capture=CTRL+SHIFT+2"_s, u"quick-chat=CTRL+SHIFT+space"_s}));
    m_portal.control(u"Activate"_s, {u"quick-chat"_s});
    EXPECT_TRUE(waitForOverlays(1));
}

class TarnwickWithoutGlobalShortcuts : public TarnwickOnWayland {
protected:
    TarnwickWithoutGlobalShortcuts() : TarnwickOnWayland({.globalShortcuts = false}) { }
};

TEST_F(TarnwickWithoutGlobalShortcuts, CommandsRunTheRunningInstancesActions)
{
    start();
    ASSERT_TRUE(runCommand(u"--quick-chat"_s));
    EXPECT_TRUE(waitForOverlays(1));
    ASSERT_TRUE(runCommand(u"--quick-chat"_s));
    EXPECT_TRUE(waitForOverlays(0));

    ASSERT_TRUE(runCommand(u"--capture"_s));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_portal.control(u"ScreenshotRequests"_s).arguments().value(0).toInt() == 1; }, 10'000));
    // No shortcut was bound, so the overlay and the screenshot request came from the commands
    // alone.
    EXPECT_TRUE(binds().isEmpty());

    TarnwickProcess plain(environment());
    ASSERT_TRUE(plain.waitForExit());
    EXPECT_EQ(plain.standardError(), u"Tarnwick is already running.\n"_s);
}

TEST_F(TarnwickWithoutGlobalShortcuts, QuickChatCommandWithoutAnInstanceStartsOneWithTheOverlay)
{
    // start() is not used here: its snapshot could already hold the overlay, which overlays()
    // would then subtract. Both windows are counted together instead.
    m_tarnwick = std::make_unique<TarnwickProcess>(
        environment(), TarnwickProcess::builtProgram(), QStringList {u"--quick-chat"_s});
    // The tray icon and the overlay, whichever came first.
    EXPECT_EQ(m_tarnwick->waitForWindows({}, 2).size(), 2) << m_tarnwick->standardError().toStdString();
}

} // namespace
} // namespace tarnwick
