// The real tarnwick program on the session's X server, from the build tree and from an install.
#include "app/ApplicationActions.h"
#include "app/OwnXServer.h"
#include "app/TarnwickProcess.h"
#include "model/TarnwickSettingsStore.h"
#include "platform/hotkeys/OtherXClient.h"
#include "support/BusStandIns.h"
#include "support/CaseName.h"
#include "support/ShownContrast.h"
#include "support/TestFiles.h"
#include "support/WidgetPictures.h"
#include "support/Xdotool.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::ChildProcess;
using test::OtherXClient;
using test::OwnXServer;
using test::PrintTo;
using test::ProgramSession;
using test::TarnwickProcess;
using test::XToolsDisplay;

// Both modifiers as X mask bits, for key grabs made by another client.
constexpr quint16 xCtrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;

TEST(TarnwickProgram, StartsIntoTheTray)
{
    const ProgramSession session;
    TarnwickProcess tarnwick(session.environment());
    EXPECT_TRUE(tarnwick.waitUntilInTray()) << tarnwick.standardError().toStdString();
}

// The libraries and files the program has mapped, one path a line.
QString mappedFiles(qint64 processId)
{
    // Lines without a slash, such as the heap and anonymous memory, are left out. A library mapped
    // in several segments appears several times. The line break after each path lets a caller look
    // for a file ending, as in ".ttf\n".
    QString paths;
    for (const QString& line : QString::fromLatin1(test::readFile(u"/proc/%1/maps"_s.arg(processId))).split(u'\n')) {
        const qsizetype path = line.indexOf(u'/');
        if (path >= 0)
            paths += line.sliced(path) + u'\n';
    }
    return paths;
}

bool hasWindowIcon(const QByteArray& window)
{
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-id"_s, QString::fromLatin1(window), u"_NET_WM_ICON"_s});
    // Where the property is not set, xprop prints other text after the name. The prefix is enough,
    // as the icon's pixels follow it.
    return xprop.waitForFinished(10'000) && xprop.readAllStandardOutput().startsWith("_NET_WM_ICON(CARDINAL) =");
}

// Fonts, the window icon's SVG plugin and libcrypto wait for their first use: an idle tray
// application keeps less memory.
TEST(TarnwickProgram, InTheTrayItHasNoFontWindowIconOrCryptoLibraryUntilAWindowNeedsThem)
{
    const ProgramSession session;
    TarnwickProcess tarnwick(session.environment());
    // The icon must be on screen before the maps are read, or the libraries would be absent merely
    // because the program is still starting.
    const QList<QByteArray> trayIcon = tarnwick.waitForWindows();
    ASSERT_EQ(trayIcon.size(), 1) << tarnwick.standardError().toStdString();
    const QString idle = mappedFiles(tarnwick.processId());
    // Proves that the list was read: with an empty one the checks below would pass without testing
    // a thing.
    ASSERT_TRUE(idle.contains(u"libQt6Gui"_s)) << idle.toStdString();
    for (const QString& unused : {u".ttf\n"_s, u".otf\n"_s, u"/fontconfig/"_s, u"libqsvgicon"_s, u"libcrypto"_s})
        EXPECT_FALSE(idle.contains(unused)) << unused.toStdString();
    EXPECT_FALSE(hasWindowIcon(trayIcon.first()));

    ASSERT_EQ(test::xdotool(u"key ctrl+shift+space"_s), 0);
    QList<QByteArray> windows = tarnwick.waitForWindows({}, 2);
    ASSERT_EQ(windows.size(), 2) << "Quick Chat did not open";
    // Two windows less the icon must leave one; this fails if the icon's window was replaced
    // meanwhile.
    windows.removeAll(trayIcon.first());
    ASSERT_EQ(windows.size(), 1);
    // Polled, since the window may be on screen before its icon is set.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasWindowIcon(windows.first()); }, 10'000)) << "the overlay's icon";
    EXPECT_TRUE(mappedFiles(tarnwick.processId()).contains(u"/fontconfig/"_s)) << "the overlay's text";
}

// A tray host on the given display as the session runs one: a 200 x 24 panel at the top right,
// with `more` options.
QStringList trayerArguments(const QStringList& more = {})
{
    // The picture test below relies on this size and place when it grabs the panel's pixels.
    return QStringList {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"pixel"_s, u"--width"_s,
               u"200"_s, u"--heighttype"_s, u"pixel"_s, u"--height"_s, u"24"_s}
    + more;
}

// Well past the time the program used to give up waiting for a tray host.
constexpr int lateHostMilliseconds = 20'000;
// Looked for in the program's standard error and counted, so that a message repeated while the
// tray is away shows up.
const QString noTrayYet = u"there is no system tray yet"_s;

// Whether one of the program's windows comes to sit in a tray within the liveness limit.
bool waitForEmbeddedIcon(TarnwickProcess& tarnwick)
{
    // The windows are listed anew in each round, as the icon may come with a new window id. Both
    // the search and isEmbedded look at the test's own display, so a test with a server of its own
    // needs an XToolsDisplay first.
    return QTest::qWaitFor(
        [&] {
            const QList<QByteArray> windows = tarnwick.windows();
            return std::any_of(windows.cbegin(), windows.cend(), test::isEmbedded);
        },
        10'000);
}

// As at login: the panel's XEmbed tray comes up 20 s after the program, on a display of its own
// that has no tray before, and later restarts.
TEST(TarnwickProgram, AtLoginAnXEmbedTrayThatStartsLateAndRestartsGetsTheIcon)
{
    const ProgramSession session;
    const OwnXServer server(session.environment());
    ASSERT_FALSE(server.display().isEmpty());
    const QProcessEnvironment environment = server.environment();
    // xdotool and xwininfo look at the program's display.
    const XToolsDisplay tools(server.display());
    TarnwickProcess tarnwick(environment, TarnwickProcess::builtProgram(), {u"--at-login"_s});
    // Longer than the liveness limit, so waitUntilInTray() could not stand in for this wait.
    QTest::qWait(lateHostMilliseconds);
    ASSERT_TRUE(tarnwick.isRunning()) << tarnwick.standardError().toStdString();
    EXPECT_TRUE(tarnwick.windows().isEmpty()) << "no welcome guide, no icon on the root window";

    {
        // The panel lives in this block; leaving it is the tray's disappearance that the next wait
        // expects.
        const ChildProcess trayer(u"trayer"_s, trayerArguments(), environment);
        EXPECT_TRUE(waitForEmbeddedIcon(tarnwick)) << "the icon came with the tray";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return tarnwick.windows().isEmpty(); }, 10'000)) << "the icon went with it";
    const ChildProcess restarted(u"trayer"_s, trayerArguments(), environment);
    EXPECT_TRUE(waitForEmbeddedIcon(tarnwick)) << "the icon came back with the restarted tray";

    EXPECT_EQ(tarnwick.windows().size(), 1) << "the tray icon only";
    // The tray was away twice, before the first panel and between the two, yet the message may
    // appear once.
    EXPECT_EQ(tarnwick.standardError().count(noTrayYet), 1) << tarnwick.standardError().toStdString();
    EXPECT_FALSE(tarnwick.standardError().contains(u"welcome guide"_s));
}

// Whether the StatusNotifier item `service` answers on the bus at `address` as an active item.
bool itemIsActive(const QString& address, const QString& service)
{
    const QString name = u"item-check"_s;
    // The status is read through the standard D-Bus properties interface, by the item's interface
    // and the property's name.
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, u"/StatusNotifierItem"_s, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get.setArguments({u"org.kde.StatusNotifierItem"_s, u"Status"_s});
    QDBusPendingCallWatcher answer(QDBusConnection::connectToBus(address, name).asyncCall(get));
    // The program answers on its own loop; this one keeps serving the stand-in meanwhile.
    const bool answered = QTest::qWaitFor([&] { return answer.isFinished(); }, 10'000);
    // Get wraps the value in a variant, hence the two steps to the string. An empty reply gives an
    // empty string here and so counts as not active.
    const bool active = answered && !answer.isError()
        && answer.reply().arguments().value(0).value<QDBusVariant>().variant().toString() == u"Active"_s;
    // The name is reused by the next call; connectToBus would hand back the old connection if it
    // were still registered.
    QDBusConnection::disconnectFromBus(name);
    return active;
}

// The same with a StatusNotifier watcher and host that come 20 s after the program, on a bus and
// a display of their own (no XEmbed tray there), and restart.
TEST(TarnwickProgram, AtLoginAStatusNotifierHostThatStartsLateAndRestartsGetsTheIcon)
{
    const ProgramSession session;
    const OwnXServer server(session.environment());
    ASSERT_FALSE(server.display().isEmpty());
    const ::test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.problem().toStdString();
    // The bus address of the session is replaced by the private one, so that a watcher on the real
    // desktop cannot take the icon.
    QProcessEnvironment environment = server.environment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    const XToolsDisplay tools(server.display());
    TarnwickProcess tarnwick(environment, TarnwickProcess::builtProgram(), {u"--at-login"_s});
    QTest::qWait(lateHostMilliseconds);
    ASSERT_TRUE(tarnwick.isRunning()) << tarnwick.standardError().toStdString();

    // Watcher and host are made anew in each round and go at its end, which is the restart. The
    // program keeps running throughout and has to register again by itself.
    for (const char* start : {"late start", "restart"}) {
        ::test::StatusNotifierWatcherStandIn watcher;
        const ::test::BusService host(QString::fromUtf16(::test::StatusNotifierWatcherStandIn::service),
            QString::fromUtf16(::test::StatusNotifierWatcherStandIn::path), watcher, bus.address());
        ASSERT_TRUE(host.registered());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items.isEmpty(); }, 10'000))
            << start << ": no item registered";
        // The latest registration is the one asked about, in case the item registered more than
        // once.
        EXPECT_TRUE(itemIsActive(bus.address(), watcher.items.last())) << start;
    }

    // With no XEmbed tray on this display the icon lives on the bus alone, so the program has no
    // window.
    EXPECT_TRUE(tarnwick.windows().isEmpty()) << "no welcome guide";
    EXPECT_EQ(tarnwick.standardError().count(noTrayYet), 1) << tarnwick.standardError().toStdString();
}

// One combination of panel colour and application palette. The two vary separately, so that a mark
// chosen by the palette instead of the panel fails in the mixed cases.
struct TrayPanelCase {
    const char* name;
    QRgb panel;
    bool darkApplication;
};

// The greys are 240 and 31, far enough apart that a dark mark is lost on one and a light mark on
// the other.
const TrayPanelCase trayPanelCases[] = {
    {"LightPanelLightApplication", 0xf0f0f0, false},
    {"LightPanelDarkApplication", 0xf0f0f0, true},
    {"DarkPanelLightApplication", 0x1f1f1f, false},
    {"DarkPanelDarkApplication", 0x1f1f1f, true},
};

// Compares brightness by qGray, not hue: 0xf0f0f0 against 0x1f1f1f gives 240 - 31 = 209.
double luminanceDistance(QRgb one, QRgb other)
{
    return std::abs(qGray(one) - qGray(other));
}

// Where the mark begins on the panel's middle row, scanning from the left; -1 before it shows.
int markLeftEdge(const QImage& panel, QRgb panelColour)
{
    const int middle = panel.height() / 2;
    for (int x = 0; x < panel.width(); ++x) {
        // The threshold lies well above the 8 levels by which the caller lets the panel's tint
        // differ, so unevenness of the panel is not taken for the mark.
        if (luminanceDistance(panel.pixel(x, middle), panelColour) > 24)
            return x;
    }
    return -1;
}

class TrayIconOnAPanel : public testing::TestWithParam<TrayPanelCase> { };

// A real tray host whose panel is tinted light or dark, with the application in a light or dark
// palette: the mark's edge keeps a control's contrast on the captured pixels, and the menu follows
// the application's palette.
TEST_P(TrayIconOnAPanel, TheMarkReadsOnThePanelWhateverTheApplicationsPalette)
{
    const ProgramSession session;
    const OwnXServer server(session.environment());
    ASSERT_FALSE(server.display().isEmpty());
    QProcessEnvironment environment = server.environment();
    const QRgb panelColour = GetParam().panel;
    // The mask drops the alpha byte, and padding to six digits keeps leading zeros, giving
    // "0xf0f0f0" for the light panel.
    const ChildProcess trayer(u"trayer"_s,
        trayerArguments({u"--transparent"_s, u"true"_s, u"--alpha"_s, u"0"_s, u"--tint"_s,
            u"0x%1"_s.arg(static_cast<qulonglong>(panelColour & 0xffffff), 6, 16, QChar(u'0'))}),
        environment);
    // The panel is there before the application starts, as at a session's start.
    ASSERT_TRUE(tarnwick::test::waitForTrayHost(environment, QDeadlineTimer(std::chrono::seconds(10))));
    // Must come before the program starts, which takes its palette from this environment.
    if (GetParam().darkApplication) {
        test::preferBreezeDark(environment);
    }
    TarnwickProcess tarnwick(environment);
    // Needed before the first window search, which would otherwise ask the session's display.
    const XToolsDisplay tools(server.display());
    const QList<QByteArray> icon = tarnwick.waitForWindows();
    ASSERT_EQ(icon.size(), 1) << tarnwick.standardError().toStdString();

    // The panel's rectangle at the right of a screen 1024 pixels wide: x runs from 824 to 1023.
    const QRect panelArea(1024 - 200, 0, 200, 24);
    QImage panel;
    int edge = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            panel = server.grab(panelArea);
            // The mark is sought against the panel's colour as shown near its left end, not
            // against the requested tint, which may differ by a few levels.
            edge = panel.isNull() ? -1 : markLeftEdge(panel, panel.pixel(1, panel.height() / 2));
            // Besides waiting for the mark, this keeps the area measured below inside the picture:
            // it begins at edge - 4, so an edge of 5 or more starts it at x = 1 or beyond.
            return edge > 4;
        },
        10'000));
    ::test::savePicture(panel.scaled(panel.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation), u"panel"_s);
    // The tint itself is checked, or the contrast could be measured on a panel of another colour.
    EXPECT_LE(luminanceDistance(panel.pixel(1, panel.height() / 2), panelColour), 8) << "the panel is tinted";
    // Across the mark's left edge, mostly panel: the strongest pixel there against the panel.
    const double contrast = ::test::shownContrast(panel, QRect(edge - 4, panel.height() / 2 - 3, 7, 7), Qt::black);
    // The area measured is 7 by 7 pixels: from 4 left of the edge to 2 right of it, and rows 9 to
    // 15 of the panel's 24.
    EXPECT_GE(contrast, 3.0) << "the mark's edge on the panel";

    // A right click at 8,8 within the icon's window opens its menu.
    ASSERT_EQ(test::xdotool(u"mousemove --window %1 8 8 click 3"_s.arg(QString::fromLatin1(icon.first()))), 0);
    const QList<QByteArray> windows = tarnwick.waitForWindows({}, 2);
    ASSERT_EQ(windows.size(), 2) << "the menu did not open";
    const QImage shown = server.grab(QRect(1024 - 400, 0, 400, 240));
    ::test::savePicture(shown, u"menu"_s);
    // The order in which xdotool lists windows is not fixed, so the menu is the one that is not
    // the icon.
    const QByteArray menu = windows.first() == icon.first() ? windows.last() : windows.first();
    QMap<QByteArray, int> geometry;
    for (const QByteArray& line :
        test::xdotoolOutput(u"getwindowgeometry --shell %1"_s.arg(QString::fromLatin1(menu))).split('\n')) {
        // The --shell form prints lines such as X=700. A key that did not come reads as 0 below.
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() == 2)
            geometry.insert(pair[0], pair[1].toInt());
    }
    const QImage menuPixels = server.grab(QRect(geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"]));
    ASSERT_FALSE(menuPixels.isNull());
    // The menu's background: the colour of its top left inside the frame.
    const int background = qGray(menuPixels.pixel(4, 4));
    // The bounds leave a wide gap between them, so a palette in between fails either way. The dark
    // window colour 32,35,38 has a qGray of 34, well under 80.
    if (GetParam().darkApplication) {
        EXPECT_LT(background, 80) << "the menu is in the dark palette";
    } else {
        EXPECT_GT(background, 180) << "the menu is in the light palette";
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, TrayIconOnAPanel, testing::ValuesIn(trayPanelCases), test::CaseName());

// Both starts share one session and so one runtime folder, where the lock file lies; with separate
// folders they would not know of each other.
TEST(TarnwickProgram, SecondStartSaysSoAndEndsAtOnce)
{
    const ProgramSession session;
    TarnwickProcess first(session.environment());
    ASSERT_TRUE(first.waitUntilInTray());

    TarnwickProcess second(session.environment());
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 0);
    // Compared as a whole, so further warnings on standard error fail the test too.
    EXPECT_EQ(second.standardError(), u"Tarnwick is already running.\n"_s);
    EXPECT_TRUE(first.isRunning());
}

TEST(TarnwickProgram, LockFileOfAnEndedInstanceDoesNotBlock)
{
    const ProgramSession session;
    // The file exists and names a process, but nobody holds a lock on it: the file's presence and
    // content must not count.
    test::writeFile(QDir(session.runtimeFolder()).filePath(u"tarnwick.lock"_s), "4242\n");
    TarnwickProcess tarnwick(session.environment());
    EXPECT_TRUE(tarnwick.waitUntilInTray()) << tarnwick.standardError().toStdString();
}

TEST(TarnwickProgram, KilledInstanceDoesNotBlockTheNextStart)
{
    const ProgramSession session;
    {
        TarnwickProcess crashed(session.environment());
        ASSERT_TRUE(crashed.waitUntilInTray());
        // SIGKILL leaves the program no chance to tidy up, so its lock file may stay behind.
        // kill() returns after the process has ended, so the next start does not race with it.
        crashed.kill();
    }
    TarnwickProcess tarnwick(session.environment());
    EXPECT_TRUE(tarnwick.waitUntilInTray()) << tarnwick.standardError().toStdString();
}

TEST(TarnwickProgram, StoredShortcutHeldByAnotherProgramIsNotOverwrittenAtLaunch)
{
    const ProgramSession session;
    TarnwickSettingsStore store(session.settingsFilePath());
    TarnwickSettings settings = store.load();
    settings.captureHotKey = {0x16, TarnwickHotKey::commandModifier | TarnwickHotKey::shiftModifier};
    store.save(settings);
    // Read back after saving, so that the later comparison is byte for byte with what the store
    // itself writes.
    const QByteArray stored = test::readFile(session.settingsFilePath());

    OtherXClient holder;
    // The grab must be in place before the program starts, and the holder must live to the test's
    // end, as the X server releases a client's grabs when it disconnects.
    ASSERT_TRUE(holder.grabKey(15, xCtrlShift)); // Ctrl+Shift+6
    TarnwickProcess tarnwick(session.environment());
    ASSERT_TRUE(tarnwick.waitUntilInTray());

    EXPECT_EQ(test::readFile(session.settingsFilePath()), stored);
    OtherXClient other;
    // X gives a key with its modifiers to one client at a time, so a grab that succeeds shows that
    // the program did not take the key, and one that is refused shows that it is held.
    EXPECT_TRUE(other.grabKey(11, xCtrlShift)) << "Ctrl+Shift+2 was not taken in its place";
    EXPECT_FALSE(other.grabKey(65, xCtrlShift)) << "Ctrl+Shift+Space is registered";
}

TEST(TarnwickProgram, SettingsOpensFromTheTrayMenuAndControlQThereQuits)
{
    const ProgramSession session;
    TarnwickProcess tarnwick(session.environment());
    const QList<QByteArray> trayIcon = tarnwick.waitForWindows();
    // Exactly one window at the start makes the count of two below mean the menu.
    ASSERT_EQ(trayIcon.size(), 1) << tarnwick.standardError().toStdString();
    ASSERT_EQ(test::xdotool(u"mousemove --window %1 8 8 click 3"_s.arg(QString::fromLatin1(trayIcon.first()))), 0);
    ASSERT_EQ(tarnwick.waitForWindows({}, 2).size(), 2) << "the menu did not open";
    // The menu has the keyboard; Settings... is its third item.
    ASSERT_EQ(test::xdotool(u"key Down Down Down Return"_s), 0);
    // The dot matches the space in the title: the search options travel as one string, so the
    // pattern itself must hold no space.
    const QList<QByteArray> settings = tarnwick.waitForWindows(u"--name ^Tarnwick.Settings$"_s);
    ASSERT_EQ(settings.size(), 1);
    // The window takes the keyboard once it is mapped, on a later turn of the program's loop.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::xdotoolOutput(u"getwindowfocus"_s).trimmed() == settings.first(); }, 10'000));

    ASSERT_EQ(test::xdotool(u"key ctrl+q"_s), 0);
    ASSERT_TRUE(tarnwick.waitForExit());
    EXPECT_EQ(tarnwick.exitCode(), 0) << tarnwick.standardError().toStdString();
}

TEST(TarnwickProgram, WithoutAnX11DisplayItStartsAndSaysSoOnce)
{
    const ProgramSession session;
    QProcessEnvironment environment = session.environment();
    environment.remove(u"DISPLAY"_s);
    // The offscreen platform lets Qt start without a display, so that the program gets as far as
    // its own notice.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    TarnwickProcess tarnwick(environment);
    const QString notice = u"Tarnwick: no X11 display is available, so global shortcuts and screen capture are "
                           u"off. They need an X11 session (or XWayland)."_s;
    QElapsedTimer running;
    running.start();
    // There is no X window to wait for here, so the message is the sign of a finished start. The
    // loop also stops when the program ends or after 10 s.
    while (running.elapsed() < 10'000 && tarnwick.isRunning() && !tarnwick.standardError().contains(notice))
        QTest::qWait(50);
    // Leaves time for a second notice, or for an exit shortly after the first, to show.
    QTest::qWait(500);
    EXPECT_TRUE(tarnwick.isRunning());
    EXPECT_EQ(tarnwick.standardError().count(notice), 1) << tarnwick.standardError().toStdString();
}

TEST(TarnwickProgram, WithNoDisplayAtAllItSaysWhatItNeedsAndEnds)
{
    const ProgramSession session;
    QProcessEnvironment environment = session.environment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    // An inherited platform choice could let the program start after all; the session's
    // environment removes it.
    ASSERT_FALSE(environment.contains(u"QT_QPA_PLATFORM"_s));
    TarnwickProcess tarnwick(environment);
    ASSERT_TRUE(tarnwick.waitForExit());
    // Qt aborts by itself when no platform can be loaded, which QProcess reports as a crash. The
    // program has to notice the lack of a display before that.
    EXPECT_EQ(tarnwick.exitStatus(), QProcess::NormalExit) << "it must end, not abort";
    EXPECT_EQ(tarnwick.exitCode(), 1);
    EXPECT_EQ(tarnwick.standardError(),
        u"Tarnwick needs a graphical desktop session; no X11 or Wayland display was found.\n"_s);
}

TEST(TarnwickProgram, InstallsWithItsLauncherAndRunsFromThePrefix)
{
    const QTemporaryDir folder;
    // A prefix with a space: the launcher must quote the program's path.
    const QString prefix = folder.filePath(u"install prefix"_s);
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // Installs the existing build tree with CMake, so the launcher must get its paths from the
    // prefix given here.
    install.start(QStringLiteral(TARNWICK_TEST_CMAKE_COMMAND),
        {u"--install"_s, QStringLiteral(TARNWICK_TEST_BUILD_DIR), u"--prefix"_s, prefix});
    ASSERT_TRUE(install.waitForFinished(60'000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QDir installed(prefix);
    for (const QString& program : {u"bin/tarnwick"_s, u"bin/tarnwick-screencapture"_s})
        EXPECT_TRUE(QFileInfo(installed.filePath(program)).isExecutable()) << program.toStdString();
    EXPECT_TRUE(QFileInfo::exists(installed.filePath(u"share/tarnwick/tarnwick-math.js"_s)));
    EXPECT_TRUE(QFileInfo::exists(installed.filePath(u"share/tarnwick/tarnwick-highlight.js"_s)));
    EXPECT_TRUE(QFileInfo::exists(installed.filePath(u"share/icons/hicolor/scalable/apps/tarnwick.svg"_s)));

    const QString launcher = installed.filePath(u"share/applications/tarnwick.desktop"_s);
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(u"desktop-file-validate"_s, {launcher});
    ASSERT_TRUE(validate.waitForFinished(10'000));
    // The text after << is evaluated on failure alone, so after a success the output is still
    // unread for the next check.
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    // Warnings leave the exit code at 0, so silence is demanded as well.
    EXPECT_TRUE(validate.readAll().isEmpty());
    // The line breaks at both ends make this match the whole line: with the space in the prefix,
    // Exec must be the quoted path and nothing more.
    EXPECT_TRUE(test::readFile(launcher).contains(
        (u"\nExec=\""_s + installed.filePath(u"bin/tarnwick"_s) + u"\"\n"_s).toUtf8()));
    // The desktop offers the two actions from the launcher, and binds them where it binds commands.
    EXPECT_TRUE(test::readFile(launcher).contains("\nActions=capture;quick-chat;\n"));
    // The option stands outside the quotes, as an argument of its own.
    for (const QString& action : {u"--capture"_s, u"--quick-chat"_s})
        EXPECT_TRUE(test::readFile(launcher).contains(
            (u"\nExec=\""_s + installed.filePath(u"bin/tarnwick"_s) + u"\" "_s + action + u"\n"_s).toUtf8()));

    const ProgramSession session;
    TarnwickProcess tarnwick(session.environment(), installed.filePath(u"bin/tarnwick"_s));
    // Run from the prefix, the program shows that it does not depend on the build folder's layout.
    EXPECT_TRUE(tarnwick.waitUntilInTray()) << tarnwick.standardError().toStdString();
}

// The running instance as a stand-in that refuses every action.
class RefusingInstance final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // Counts the requests, so that the test can tell a repeated question from a single one.
    int calls = 0;

public Q_SLOTS:
    // The slot's name and its string, list and map parameters make up the D-Bus method that the
    // second start calls. sendErrorReply, from QDBusContext, takes the place of the normal empty
    // reply.
    void ActivateAction(const QString&, const QVariantList&, const QVariantMap&)
    {
        ++calls;
        sendErrorReply(QDBusError::AccessDenied, u"Not now."_s);
    }
};

// The single-instance lock, held as a running instance holds it.
class HeldLock {
public:
    // O_CLOEXEC matters: a lock by flock belongs to the open file, so a child that inherited the
    // descriptor would keep it locked after this object is gone.
    explicit HeldLock(const QString& path)
        : m_descriptor(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // LOCK_NB returns at once when someone else has the lock; held() is then false, as it is
        // when the file could not be opened.
        m_held = m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock()
    {
        // Closing the last descriptor of the open file releases the lock. The file itself stays,
        // which does not block a later start.
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    // A copy would close the same descriptor twice.
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return m_held; }

private:
    int m_descriptor;
    bool m_held = false;
};

// Only an instance not yet on the bus is asked again: any other error is the instance's answer,
// reported at once.
TEST(TarnwickProgram, ReportsTheInstancesRefusalOfAnActionAtOnce)
{
    const ProgramSession session;
    // Makes the program started below take itself for a second one, although no real instance
    // runs.
    const HeldLock lock(QDir(session.runtimeFolder()).filePath(u"tarnwick.lock"_s));
    ASSERT_TRUE(lock.held());
    // A bus for this test alone, so that the well-known name is free to claim. The daemon prints
    // its address on standard output, from where it is read below.
    ChildProcess bus(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s}, session.environment());
    ASSERT_TRUE(bus.process().waitForReadyRead(10'000));
    const QString address = QString::fromUtf8(bus.process().readLine().trimmed());
    RefusingInstance instance;
    QDBusConnection connection = QDBusConnection::connectToBus(address, u"refusing-instance"_s);
    // The object goes on the bus before the name does, so a caller that finds the name also finds
    // the object.
    ASSERT_TRUE(connection.registerObject(ApplicationActions::objectPath, &instance, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(ApplicationActions::busName));
    QProcessEnvironment environment = session.environment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);

    TarnwickProcess start(environment, TarnwickProcess::builtProgram(), {u"--capture"_s});
    // Not waitForExit(), which would block this event loop: the refusal is sent from here, and the
    // program would wait for an answer that cannot come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !start.isRunning(); }, 60'000));
    EXPECT_EQ(start.exitCode(), 1);
    // The text in brackets is the instance's own error message, passed on unchanged.
    EXPECT_EQ(start.standardError(), u"Tarnwick is already running, but it did not take the action (Not now.).\n"_s);
    EXPECT_EQ(instance.calls, 1) << "asked again";
    // The connection is registered under its name in the process and would otherwise outlive the
    // test.
    QDBusConnection::disconnectFromBus(connection.name());
}

} // namespace
} // namespace tarnwick

#include "TarnwickProgramTest.moc"
