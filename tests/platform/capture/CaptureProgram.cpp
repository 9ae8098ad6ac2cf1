/*
 * Runs the screen capture program as a child process and learns from the X server when it is
 * selecting. CaptureRun starts the program on construction and polls
 * keyboardAndPointerHeldElsewhere, which tries both grabs on the test's own Qt connection.
 * HeldInput takes the same grabs on a separate connection, to play another client. The input from
 * dragCommands makes sense only once the selection holds the grabs.
 */
#include "CaptureProgram.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QTest>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>

namespace tarnwick::test {
namespace {

// Applies separately to waiting for the selection and to waiting for the exit, so one run can take
// up to twice as long.
constexpr auto livenessLimit = std::chrono::seconds(10);

QString programPath()
{
    return qEnvironmentVariable("TARNWICK_TEST_BIN_DIR") + QStringLiteral("/tarnwick-screencapture");
}

} // namespace

// The X server answers AlreadyGrabbed only when a different client holds the grab. Other refusals,
// a missing reply or a platform other than X11 count as not held.
bool keyboardAndPointerHeldElsewhere()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    auto* pointer = xcb_grab_pointer_reply(connection,
        xcb_grab_pointer(
            connection, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool pointerHeld = pointer && pointer->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    // A grab that succeeds has to be given back, or the test itself would keep the program from
    // selecting.
    if (pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    std::free(pointer);

    auto* keyboard = xcb_grab_keyboard_reply(connection,
        xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool keyboardHeld = keyboard && keyboard->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    std::free(keyboard);

    // Requests are buffered on the client's side; without the flush the ungrabs might not reach
    // the server before the next poll.
    xcb_flush(connection);
    return pointerHeld && keyboardHeld;
}

// A connection of its own makes this a different client to the server; grabs on Qt's connection
// would not look foreign to keyboardAndPointerHeldElsewhere. xcb_connect returns an object even on
// failure, so the destructor disconnects it in either case.
HeldInput::HeldInput() : m_connection(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    auto* keyboard = xcb_grab_keyboard_reply(m_connection,
        xcb_grab_keyboard(m_connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    auto* pointer = xcb_grab_pointer_reply(m_connection,
        xcb_grab_pointer(
            m_connection, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    // True only if both grabs succeeded. If just one did, it stays in place until release().
    m_held = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS && pointer
        && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(keyboard);
    std::free(pointer);
}

HeldInput::~HeldInput()
{
    release();
    xcb_disconnect(m_connection);
}

void HeldInput::release()
{
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
    // A round trip makes sure the server has let go before the caller goes on.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_held = false;
}

CaptureRun::CaptureRun(const QStringList& arguments, const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.start(programPath(), arguments);
}

CaptureRun::~CaptureRun()
{
    // Waiting after the kill makes sure the program, and with it its grabs, is gone before the
    // next test starts.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool CaptureRun::waitUntilSelecting()
{
    if (!m_process.waitForStarted())
        return false;
    const QDeadlineTimer deadline(livenessLimit);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (keyboardAndPointerHeldElsewhere())
            return true;
        // qWait runs the event loop, through which QProcess notices that the program has ended; a
        // plain sleep could leave state() at Running until the deadline.
        QTest::qWait(20);
    }
    return false;
}

void CaptureRun::terminate()
{
    m_process.terminate();
}

ProgramExit CaptureRun::waitForExit()
{
    if (!m_process.waitForFinished(static_cast<int>(std::chrono::milliseconds(livenessLimit).count()))) {
        m_process.kill();
        m_process.waitForFinished();
        return {false, -1, QStringLiteral("still running after the liveness limit")};
    }
    return {m_process.exitStatus() == QProcess::NormalExit, m_process.exitCode(),
        QString::fromLocal8Bit(m_process.readAllStandardError())};
}

QString dragCommands(QPoint from, QPoint to)
{
    // The stop halfway gives the program a motion event during the drag, not just one at its end.
    // From (250, 200) to (450, 330) it is at (350, 265).
    const QPoint middle = (from + to) / 2;
    return QStringLiteral("mousemove %1 %2 sleep 0.05 mousedown 1 sleep 0.05 mousemove %3 %4 sleep 0.05 "
                          "mousemove %5 %6 sleep 0.05 mouseup 1")
        .arg(from.x())
        .arg(from.y())
        .arg(middle.x())
        .arg(middle.y())
        .arg(to.x())
        .arg(to.y());
}

} // namespace tarnwick::test
