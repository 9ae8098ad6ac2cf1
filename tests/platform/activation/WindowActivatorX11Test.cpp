/*
 * Drives a window activator with real X input from xdotool and checks the resulting focus and
 * stacking as well as the _NET_ACTIVE_WINDOW requests sent. The fixture opens a second X
 * connection that listens on the root window, so requests are judged by what the server delivers.
 * Test windows keep the time of their last press, which is compared with the time the activator
 * reports and puts into its request. The listener sees just what happens after its creation, so it
 * has to exist before the activation under test.
 */
#include "platform/activation/WindowActivator.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

namespace tarnwick {
namespace {

// Upper limit in milliseconds for waits on outside events. The waits end as soon as their
// condition holds, so a passing run does not spend it.
constexpr int liveness = 10000;

// A window that remembers the X time of the last press it received.
class PressedWindow final : public QWidget {
public:
    // Empty until a press arrives. Tests reset it before the next press, or the old time would end
    // the wait at once.
    std::optional<quint32> lastPressTime;

protected:
    // X times have 32 bits while Qt's timestamp is wider, so it is narrowed for comparison.
    void mousePressEvent(QMouseEvent* event) override { lastPressTime = static_cast<quint32>(event->timestamp()); }
    void keyPressEvent(QKeyEvent* event) override { lastPressTime = static_cast<quint32>(event->timestamp()); }
};

// The last three fields follow the order of the first three data words of the client message.
struct ActivationRequest {
    xcb_window_t window = 0;
    std::uint32_t source = 0;
    std::uint32_t time = 0;
    std::uint32_t currentlyActive = 0;
};
// Kept in the same list as the requests, so that their order of arrival can be compared.
struct Mapped {
    xcb_window_t window = 0;
};
using RootEvent = std::variant<ActivationRequest, Mapped>;

xcb_connection_t* applicationConnection()
{
    // Needs the application to run on Qt's X11 platform; elsewhere the native interface is null.
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

void roundTrip(xcb_connection_t* connection)
{
    // The server handles one connection's requests in order, so a reply to this one shows that all
    // earlier ones were processed. The answer itself is not needed, but it is allocated and has to
    // be freed.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Watches the root window from a connection of its own, as a window manager would (without
// taking the window manager's place): every _NET_ACTIVE_WINDOW request and every window mapped.
class RootWatcher {
public:
    RootWatcher() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // This mask reports mapped children and also receives client messages sent to the root
        // with it. Several clients may select it at once, unlike the redirect mask that a window
        // manager takes.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // Waiting for the check puts the selection in force before the constructor returns, so no
        // later event is missed.
        std::free(xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask)));
        // The length sent excludes the terminating zero. Passing 0 before it creates the atom if
        // no client has done so yet, as may happen without a window manager.
        constexpr char name[] = "_NET_ACTIVE_WINDOW";
        auto* reply
            = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        m_activeWindow = reply->atom;
        std::free(reply);
    }
    ~RootWatcher() { xcb_disconnect(m_connection); }

    // A copy would disconnect the same connection a second time.
    RootWatcher(const RootWatcher&) = delete;
    RootWatcher& operator=(const RootWatcher&) = delete;

    // Everything the application sent so far has reached the server and this connection.
    const std::vector<RootEvent>& events()
    {
        // The order matters: the first trip makes the server process the application's requests
        // and queue the resulting events, the second brings those events over ahead of its own
        // reply. Polling then finds them without blocking.
        roundTrip(applicationConnection());
        roundTrip(m_connection);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            record(*event);
            std::free(event);
        }
        // The list grows over the watcher's lifetime and is not emptied by reading. A later call
        // may append, which invalidates iterators into it.
        return m_events;
    }

    std::vector<ActivationRequest> requestsFor(xcb_window_t window)
    {
        std::vector<ActivationRequest> requests;
        for (const RootEvent& event : events()) {
            if (const auto* request = std::get_if<ActivationRequest>(&event); request && request->window == window)
                requests.push_back(*request);
        }
        return requests;
    }

private:
    void record(const xcb_generic_event_t& event)
    {
        // The top bit marks events sent by another client, as these client messages are, so it is
        // masked off before comparing.
        switch (event.response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (message.type == m_activeWindow)
                m_events.emplace_back(ActivationRequest {
                    message.window, message.data.data32[0], message.data.data32[1], message.data.data32[2]});
            break;
        }
        case XCB_MAP_NOTIFY:
            m_events.emplace_back(Mapped {reinterpret_cast<const xcb_map_notify_event_t&>(event).window});
            break;
        default:
            break;
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_activeWindow = 0;
    std::vector<RootEvent> m_events;
};

xcb_window_t windowID(const QWidget& widget)
{
    // A widget has no window handle until its native window exists, so it has to be shown first.
    return static_cast<xcb_window_t>(widget.windowHandle()->winId());
}

void xdotool(const QStringList& arguments)
{
    // Blocks until the tool exits, and a tool that cannot be started gives a non-zero result too.
    // A failed assertion leaves just this function, so the caller goes on.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(u' ').toStdString();
}

void clickInto(PressedWindow& window)
{
    // For a window at 100, 100 of size 200 by 150, the local centre is 99, 74 and the pointer goes
    // to 199, 174.
    const QPoint centre = window.mapToGlobal(window.rect().center());
    window.lastPressTime.reset();
    // Without --sync: it waits for a motion that never comes when the pointer is already there.
    xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
        QStringLiteral("click"), QStringLiteral("1")});
    // The wait runs the event loop, without which the press would not be delivered.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.lastPressTime.has_value(); }, liveness));
}

void showActive(QWidget& window, QRect geometry)
{
    window.setGeometry(geometry);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Runs on the session's X server without a window manager.
class WindowActivatorX11 : public testing::Test {
protected:
    RootWatcher watcher;
    WindowActivator activator;
};

TEST_F(WindowActivatorX11, ClicksAndKeyPressesAreUserActions)
{
    EXPECT_EQ(activator.userActionTime(), std::nullopt) << "nothing pressed yet";
    PressedWindow window;
    showActive(window, {100, 100, 200, 150});

    clickInto(window);
    EXPECT_EQ(activator.userActionTime(), window.lastPressTime);

    // Without the reset, the click's time would satisfy the wait before the key arrives. The key
    // goes to the window that has the focus.
    window.lastPressTime.reset();
    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.lastPressTime.has_value(); }, liveness));
    EXPECT_EQ(activator.userActionTime(), window.lastPressTime);
}

TEST_F(WindowActivatorX11, RaisesAndFocusesAWindowBehindAnother)
{
    QWidget behind;
    showActive(behind, {100, 100, 300, 200});
    QWidget front;
    showActive(front, {150, 150, 300, 200});

    activator.bringToFront(behind);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&behind));
    // Without a window manager, top-level windows stay direct children of the root, so one query
    // gives their stacking order.
    auto* tree = xcb_query_tree_reply(applicationConnection(),
        xcb_query_tree(
            applicationConnection(), xcb_setup_roots_iterator(xcb_get_setup(applicationConnection())).data->root),
        nullptr);
    ASSERT_NE(tree, nullptr);
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // The child list lies inside the reply, so it is copied before the reply is freed.
    const std::vector<xcb_window_t> stack(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    const auto position = [&stack](xcb_window_t window) { return std::ranges::find(stack, window) - stack.begin(); };
    EXPECT_GT(position(windowID(behind)), position(windowID(front))) << "children are listed bottom to top";
}

TEST_F(WindowActivatorX11, AsksTheWindowManagerWithTheClicksTime)
{
    PressedWindow clicked;
    showActive(clicked, {100, 100, 200, 150});
    QWidget other;
    other.setGeometry(400, 100, 200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // The click comes after both windows are up, making it the latest user action and its window
    // the active one.
    clickInto(clicked);

    activator.bringToFront(other);
    const std::vector<ActivationRequest> requests = watcher.requestsFor(windowID(other));
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].source, 2U) << "a direct user action";
    EXPECT_EQ(requests[0].time, *clicked.lastPressTime);
    EXPECT_EQ(requests[0].currentlyActive, windowID(clicked));
}

TEST_F(WindowActivatorX11, AsksForAHiddenWindowOnceItIsMapped)
{
    PressedWindow clicked;
    showActive(clicked, {100, 100, 200, 150});
    clickInto(clicked);
    QWidget hidden;
    hidden.setGeometry(400, 100, 200, 150);

    activator.bringToFront(hidden);
    // The native window comes into being during bringToFront, so its ID cannot be read earlier.
    const xcb_window_t id = windowID(hidden);
    // The request follows from the event loop after the mapping, so it has to be awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.requestsFor(id).empty(); }, liveness));
    const std::vector<RootEvent>& events = watcher.events();
    const auto mapped = std::ranges::find_if(events, [id](const RootEvent& event) {
        return std::holds_alternative<Mapped>(event) && std::get<Mapped>(event).window == id;
    });
    const auto asked = std::ranges::find_if(events, [id](const RootEvent& event) {
        return std::holds_alternative<ActivationRequest>(event) && std::get<ActivationRequest>(event).window == id;
    });
    // Both iterators point into the same list, so the lesser one arrived earlier. A missing map
    // event would give the end and fail.
    EXPECT_LT(mapped, asked) << "mapped first";
    EXPECT_EQ(std::get<ActivationRequest>(*asked).time, *clicked.lastPressTime);
    // Asked last because it may append to the list that mapped and asked point into. It also
    // catches a request sent twice.
    EXPECT_EQ(watcher.requestsFor(id).size(), 1U);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&hidden));
}

TEST_F(WindowActivatorX11, SendsNoRequestWithoutAUserAction)
{
    QWidget window;
    window.setGeometry(100, 100, 200, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    activator.bringToFront(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "Qt's own activation still runs";
    // Checked after the wait for activation, so a request sent from the event loop in the meantime
    // would be counted too.
    EXPECT_TRUE(watcher.requestsFor(windowID(window)).empty());
}

} // namespace
} // namespace tarnwick
