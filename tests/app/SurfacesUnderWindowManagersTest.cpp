// The real program's surfaces under a real window manager (openbox) on an X server of the test's
// own, with and without a compositing manager (xcompmgr), in a light and a dark palette: the Quick
// Chat overlay alone, over a main window at the same place and over Settings, checked on the
// screen's pixels; and every window's whole frame on a small screen at scale 2.
#include "app/OwnXServer.h"
#include "app/TarnwickProcess.h"
#include "support/CaseName.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"
#include "support/Xdotool.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::ChildProcess;
using test::FakeBackend;
using test::OwnXServer;
using test::ProgramSession;
using test::TarnwickProcess;
using test::xdotool;
using test::xdotoolOutput;
using test::XToolsDisplay;

// Output of an X tool run on the display of `environment`; empty when it failed.
QByteArray toolOutput(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(10'000) || tool.exitCode() != 0)
        return {};
    return tool.readAllStandardOutput();
}

// Whether some client owns the selection `name` on the display.
bool selectionOwned(const QString& display, const QByteArray& name)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.toLatin1().constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return false;
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection.get(),
            xcb_intern_atom(connection.get(), 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr),
        &std::free);
    if (!atom)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection.get(), xcb_get_selection_owner(connection.get(), atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// A desktop of the test's own: an X server, openbox, a compositing manager when asked for, and a
// tray host in a 24 pixel panel at the top that windows keep clear of; all stopped at the end.
class WindowManagerDesktop {
public:
    WindowManagerDesktop(const ProgramSession& session, QSize screen, bool compositing)
        : m_server(session.environment(), screen)
    {
        const QProcessEnvironment environment = m_server.environment();
        m_windowManager = std::make_unique<ChildProcess>(u"openbox"_s, QStringList {u"--sm-disable"_s}, environment);
        // Three programs start side by side with other tests: patience covers a loaded machine.
        if (!QTest::qWaitFor(
                [&] {
                    return toolOutput(environment, u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s})
                        .contains("window id");
                },
                patience)) {
            m_unready = "openbox did not start";
            return;
        }
        if (compositing) {
            m_compositor = std::make_unique<ChildProcess>(u"xcompmgr"_s, QStringList(), environment);
            if (!QTest::qWaitFor([this] { return selectionOwned(m_server.display(), "_NET_WM_CM_S0"); }, patience)) {
                m_unready = "xcompmgr did not start";
                return;
            }
        }
        m_trayHost = std::make_unique<ChildProcess>(u"trayer"_s,
            QStringList {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"pixel"_s, u"--width"_s,
                u"200"_s, u"--heighttype"_s, u"pixel"_s, u"--height"_s, u"24"_s, u"--SetDockType"_s, u"true"_s,
                u"--SetPartialStrut"_s, u"true"_s},
            environment);
        if (!test::waitForTrayHost(environment, QDeadlineTimer(patience)))
            m_unready = "trayer did not start";
    }

    // Why the desktop is not ready; empty when it is.
    std::string unready() const { return m_server.display().isEmpty() ? "Xvfb did not start" : m_unready; }
    const OwnXServer& server() const { return m_server; }

private:
    OwnXServer m_server;
    std::unique_ptr<ChildProcess> m_windowManager;
    std::unique_ptr<ChildProcess> m_compositor;
    std::unique_ptr<ChildProcess> m_trayHost;
    static constexpr int patience = 30'000;
    std::string m_unready;
};

// The client area of a window in screen pixels, as the server has it.
QRect clientRect(const QProcessEnvironment& environment, const QString& window)
{
    const QString shown = QString::fromLatin1(toolOutput(environment, u"xwininfo"_s, {u"-id"_s, window}));
    const auto value = [&shown](const QString& name) {
        return QRegularExpression(name + u":\\s+(-?\\d+)"_s).match(shown).captured(1).toInt();
    };
    return {
        value(u"Absolute upper-left X"_s), value(u"Absolute upper-left Y"_s), value(u"Width"_s), value(u"Height"_s)};
}

// The client area once the window stopped moving (its presentation is over).
QRect settledRect(const QProcessEnvironment& environment, const QString& window)
{
    QRect last;
    QRect now = clientRect(environment, window);
    const bool settled = QTest::qWaitFor(
        [&] {
            QTest::qWait(300);
            last = std::exchange(now, clientRect(environment, window));
            return now == last && now.isValid();
        },
        10'000);
    EXPECT_TRUE(settled) << "still moving";
    return now;
}

// The margins of the window manager's frame around the window, as it announces them.
QMargins frameExtents(const QProcessEnvironment& environment, const QString& window)
{
    const QString shown
        = QString::fromLatin1(toolOutput(environment, u"xprop"_s, {u"-id"_s, window, u"_NET_FRAME_EXTENTS"_s}));
    const QRegularExpressionMatch match = QRegularExpression(u"= (\\d+), (\\d+), (\\d+), (\\d+)"_s).match(shown);
    EXPECT_TRUE(match.hasMatch()) << "no frame extents: " << shown.toStdString();
    return {match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(), match.captured(4).toInt()};
}

class SurfacesUnderAWindowManager {
protected:
    void startProgram(const WindowManagerDesktop& desktop, bool dark, const QMap<QString, QString>& more = {})
    {
        QProcessEnvironment environment = desktop.server().environment();
        environment.insert(u"TARNWICK_API_BASE_URL"_s, m_backend.baseURL().toString());
        environment.insert(u"TARNWICK_ACCESS_TOKEN"_s, u"dev-token"_s);
        if (dark)
            test::preferBreezeDark(environment);
        for (auto variable = more.begin(); variable != more.end(); ++variable)
            environment.insert(variable.key(), variable.value());
        m_environment = environment;
        m_tools = std::make_unique<XToolsDisplay>(desktop.server().display());
        m_tarnwick = std::make_unique<TarnwickProcess>(environment);
        ASSERT_TRUE(m_tarnwick->waitUntilInTray()) << m_tarnwick->standardError().toStdString();
        m_trayWindows = m_tarnwick->visibleWindows();
    }

    // The program's windows but the tray icon's.
    QStringList surfaces() const
    {
        QStringList found = m_tarnwick->visibleWindows();
        for (const QString& tray : m_trayWindows)
            found.removeAll(tray);
        return found;
    }

    // Waits for a surface that is not among `known`.
    QString waitForNewSurface(const QStringList& known) const
    {
        QString found;
        test::spinUntil([&] {
            for (const QString& surface : surfaces()) {
                if (!known.contains(surface))
                    found = surface;
            }
            return !found.isEmpty();
        });
        return found;
    }

    // Opens Settings from the tray menu, with the keyboard as a user could.
    QString openSettings() const
    {
        const QStringList before = surfaces();
        EXPECT_EQ(xdotool(u"mousemove --window %1 8 8 click 3"_s.arg(m_trayWindows.first())), 0);
        QTest::qWait(500);
        EXPECT_EQ(xdotool(u"key Down Down Down Return"_s), 0);
        QString settings;
        test::spinUntil([&] {
            for (const QString& window : surfaces()) {
                if (!before.contains(window)
                    && xdotoolOutput(u"getwindowname "_s + window).startsWith("Tarnwick Settings"))
                    settings = window;
            }
            return !settings.isEmpty();
        });
        return settings;
    }

    FakeBackend m_backend;
    ProgramSession m_session;
    QProcessEnvironment m_environment;
    std::unique_ptr<XToolsDisplay> m_tools;
    std::unique_ptr<TarnwickProcess> m_tarnwick;
    QStringList m_trayWindows;
};

struct LookCase {
    const char* name;
    bool compositing;
    bool dark;
};

class OverlayPictures : public SurfacesUnderAWindowManager, public testing::TestWithParam<LookCase> {
protected:
    // The overlay at `panel` on the screen `after`, over what `before` showed there.
    void checkPanel(const QImage& before, const QImage& after, const QRect& panel, const QString& place)
    {
        ::test::savePicture(after.copy(panel.adjusted(-40, -40, 40, 40)), place);
        // Each corner pixel, outside the rounded shape, shows what lay behind the panel.
        for (const QPoint corner : {panel.topLeft() + QPoint(1, 1), panel.topRight() + QPoint(-1, 1),
                 panel.bottomLeft() + QPoint(1, -1), panel.bottomRight() + QPoint(-1, -1)}) {
            const QColor shown = after.pixelColor(corner);
            const QColor behind = before.pixelColor(corner);
            EXPECT_LE(std::abs(shown.red() - behind.red()) + std::abs(shown.green() - behind.green())
                    + std::abs(shown.blue() - behind.blue()),
                12)
                << place.toStdString() << ": corner at " << corner.x() << "," << corner.y() << " shows "
                << shown.name().toStdString() << " over " << behind.name().toStdString();
        }
        // The empty transcript is the panel's background: no black there.
        const QRect background = panel.adjusted(24, 60, -24, -90);
        int black = 0;
        for (int y = background.top(); y <= background.bottom(); ++y) {
            for (int x = background.left(); x <= background.right(); ++x) {
                const QColor pixel = after.pixelColor(x, y);
                black += std::max({pixel.red(), pixel.green(), pixel.blue()}) < 16 ? 1 : 0;
            }
        }
        EXPECT_LT(black, background.width() * background.height() / 100)
            << place.toStdString() << ": " << black << " black pixels where the background should be";
    }
};

TEST_P(OverlayPictures, TheOverlayShowsItsBackgroundAndClearCornersAloneOverAMainWindowAndOverSettings)
{
    const WindowManagerDesktop desktop(m_session, {1440, 900}, GetParam().compositing);
    ASSERT_EQ(desktop.unready(), "");
    startProgram(desktop, GetParam().dark);
    const QRect screen(0, 0, 1440, 900);
    ASSERT_EQ(xdotool(u"mousemove 700 400"_s), 0);

    QImage before = desktop.server().grab(screen);
    ASSERT_EQ(xdotool(u"key ctrl+shift+space"_s), 0);
    const QString overlay = waitForNewSurface({});
    QRect panel = settledRect(m_environment, overlay);
    checkPanel(before, desktop.server().grab(screen), panel, u"alone"_s);

    ASSERT_EQ(xdotool(u"key ctrl+o"_s), 0);
    const QString mainWindow = waitForNewSurface({overlay});
    test::spinUntil([&] { return !surfaces().contains(overlay); });
    settledRect(m_environment, mainWindow);
    before = desktop.server().grab(screen);
    ASSERT_EQ(xdotool(u"key ctrl+shift+space"_s), 0);
    const QString overMain = waitForNewSurface({mainWindow});
    panel = settledRect(m_environment, overMain);
    ASSERT_TRUE(clientRect(m_environment, mainWindow).intersects(panel)) << "not over the main window";
    checkPanel(before, desktop.server().grab(screen), panel, u"over-main-window"_s);

    ASSERT_EQ(xdotool(u"key Escape"_s), 0);
    test::spinUntil([&] { return !surfaces().contains(overMain); });
    const QString settings = openSettings();
    ASSERT_FALSE(settings.isEmpty());
    settledRect(m_environment, settings);
    before = desktop.server().grab(screen);
    ASSERT_EQ(xdotool(u"key ctrl+shift+space"_s), 0);
    test::spinUntil([&] { return surfaces().contains(overMain); });
    panel = settledRect(m_environment, overMain);
    ASSERT_TRUE(clientRect(m_environment, settings).intersects(panel)) << "not over Settings";
    checkPanel(before, desktop.server().grab(screen), panel, u"over-settings"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, OverlayPictures,
    testing::Values(LookCase {"NoCompositorLight", false, false}, LookCase {"NoCompositorDark", false, true},
        LookCase {"CompositorLight", true, false}, LookCase {"CompositorDark", true, true}),
    test::CaseName());

class FramesOnASmallScreen : public SurfacesUnderAWindowManager, public testing::Test {
protected:
    // The whole frame of the window, title bar included, lies on the screen below the panel.
    void expectFrameOnScreen(const QString& window, const QString& name)
    {
        const QRect client = settledRect(m_environment, window);
        const QMargins frame = frameExtents(m_environment, window);
        const QRect whole = client.marginsAdded(frame);
        EXPECT_TRUE(QRect(0, 24, 1366, 744).contains(whole))
            << name.toStdString() << " at " << whole.x() << "," << whole.y() << " " << whole.width() << "x"
            << whole.height() << " (frame " << frame.left() << "," << frame.top() << "," << frame.right() << ","
            << frame.bottom() << ")";
    }
};

TEST_F(FramesOnASmallScreen, EveryWindowFitsWithItsFrameAt1366By768AndScaleTwo)
{
    const WindowManagerDesktop desktop(m_session, {1366, 768}, false);
    ASSERT_EQ(desktop.unready(), "");
    startProgram(desktop, false, {{u"QT_SCALE_FACTOR"_s, u"2"_s}});
    ASSERT_EQ(xdotool(u"mousemove 600 300"_s), 0);

    const QString settings = openSettings();
    ASSERT_FALSE(settings.isEmpty());
    expectFrameOnScreen(settings, u"Settings"_s);
    ::test::savePicture(desktop.server().grab({0, 0, 1366, 768}), u"settings"_s);
    ASSERT_EQ(xdotool(u"key Escape"_s), 0);
    test::spinUntil([&] { return !surfaces().contains(settings); });

    ASSERT_EQ(xdotool(u"key ctrl+shift+space"_s), 0);
    const QString overlay = waitForNewSurface({});
    expectFrameOnScreen(overlay, u"the overlay"_s);
    ::test::savePicture(desktop.server().grab({0, 0, 1366, 768}), u"overlay"_s);

    ASSERT_EQ(xdotool(u"key ctrl+o"_s), 0);
    const QString mainWindow = waitForNewSurface({overlay});
    expectFrameOnScreen(mainWindow, u"the main window"_s);
    ::test::savePicture(desktop.server().grab({0, 0, 1366, 768}), u"main-window"_s);
}

} // namespace
} // namespace tarnwick
