// The guide on the real X server, its keys typed with xdotool as a keyboard would.
#include "WelcomeGuideFixture.h"
#include "support/WidgetPictures.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

constexpr int liveness = 10000;

// A window of another X client that takes the keyboard focus, as another application would.
class ForeignWindow {
public:
    ForeignWindow() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 200, 100, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~ForeignWindow() { xcb_disconnect(m_connection); }

    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // Takes the focus once the window is viewable; true when the server accepted it.
    bool takeFocus()
    {
        return QTest::qWaitFor(
            [this] {
                xcb_generic_error_t* error = xcb_request_check(m_connection,
                    xcb_set_input_focus_checked(
                        m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME));
                std::free(error);
                return error == nullptr;
            },
            liveness);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
};

class WelcomeGuideOnX11 : public test::WelcomeGuideFixture, public testing::Test {
protected:
    WelcomeGuideOnX11() { makeController(u"xcb"_s, &QGuiApplication::queryKeyboardModifiers); }
    ~WelcomeGuideOnX11() override { test::xdotool(u"keyup ctrl+shift+2"_s); }
};

TEST_F(WelcomeGuideOnX11, HeldKeysLightTheirKeycapsAndGoDarkWhenReleased)
{
    openGuide();
    ASSERT_EQ(test::xdotool(u"keydown ctrl+shift+2"_s), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return litKeycaps("captureShortcutRow") == QStringList {u"Ctrl"_s, u"Shift"_s, u"2"_s};
        },
        liveness))
        << litKeycaps("captureShortcutRow").join(u' ').toStdString();
    EXPECT_EQ(litKeycaps("overlayShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s}));
    ASSERT_EQ(test::xdotool(u"keyup 2 shift ctrl"_s), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return litKeycaps("captureShortcutRow").isEmpty(); }, liveness))
        << litKeycaps("captureShortcutRow").join(u' ').toStdString();
    EXPECT_TRUE(guide->isWindowVisible());
}

TEST_F(WelcomeGuideOnX11, AFiredShortcutGoesDarkWhenItsKeysAreReleasedElsewhere)
{
    openGuide();
    // Another client has the keyboard, as the grab of a global shortcut does.
    ForeignWindow other;
    ASSERT_TRUE(other.takeFocus());
    ASSERT_EQ(test::xdotool(u"keydown ctrl+shift+2"_s), 0);
    guide->showShortcutFeedback(TarnwickHotKeyPurpose::capture);
    QTest::qWait(4 * WelcomeGuideWindowController::modifierPollInterval);
    EXPECT_EQ(litKeycaps("captureShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s, u"2"_s})) << "still held";
    // The key's own release goes dark at once, the modifiers still held.
    ASSERT_EQ(test::xdotool(u"keyup 2"_s), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return litKeycaps("captureShortcutRow") == QStringList {u"Ctrl"_s, u"Shift"_s};
        },
        liveness))
        << litKeycaps("captureShortcutRow").join(u' ').toStdString();
    ASSERT_EQ(test::xdotool(u"keyup shift ctrl"_s), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return litKeycaps("captureShortcutRow").isEmpty(); }, liveness))
        << litKeycaps("captureShortcutRow").join(u' ').toStdString();
}

TEST_F(WelcomeGuideOnX11, ComingBackFromAnotherApplicationShowsThePermissionAfresh)
{
    permission->granted = false;
    openGuide();
    turnToPermissionsPage();
    ForeignWindow other;
    ASSERT_TRUE(other.takeFocus());
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, liveness));
    // Granted in the desktop's settings meanwhile.
    permission->granted = true;
    // Focus comes back as the user clicking the guide gives it (Qt's own request would carry an
    // older time than the other client's and be ignored).
    ASSERT_EQ(test::xdotool(u"windowfocus "_s + QString::number(guide->window()->winId())), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return find<QLabel>("screenRecordingStatus")->text() == u"Granted"_s; }, liveness));
}

TEST_F(WelcomeGuideOnX11, OnScreenWithoutACompositorTheCornersAreCutAway)
{
    QWidget backdrop;
    backdrop.setStyleSheet(u"background: #c03030"_s);
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    openGuide();
    QWidget& window = *guide->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    const QRect frame = window.frameGeometry();
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, frame.x() - 8, frame.y() - 8, frame.width() + 16, frame.height() + 16)
                              .toImage();
    ::test::savePicture(screen);
    // The backdrop shows through the corner; beside the content lies the panel's opaque fill.
    EXPECT_EQ(screen.pixelColor(9, 9), QColor(0xc0, 0x30, 0x30));
    const QColor fill = screen.pixelColor(8 + 20, screen.height() / 2);
    const QColor background = window.palette().color(QPalette::Window);
    EXPECT_LE(std::abs(fill.red() - background.red()) + std::abs(fill.blue() - background.blue()), 4)
        << fill.name().toStdString();
}

} // namespace
} // namespace tarnwick
