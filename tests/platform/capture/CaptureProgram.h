#pragma once

#include "support/Xdotool.h"

#include <QPoint>
#include <QProcess>
#include <QStringList>

#include <xcb/xcb.h>

namespace tarnwick::test {

// How the capture program ended.
struct ProgramExit {
    bool exitedNormally = false;
    int code = -1;
    QString standardError;
};

// The keyboard and pointer held by an X client of its own, as a menu or a pressed shortcut of
// another program would hold them.
class HeldInput {
public:
    HeldInput();
    ~HeldInput();
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    bool held() const { return m_held; }
    void release();

private:
    xcb_connection_t* m_connection;
    bool m_held = false;
};

// The built capture program running as a child process; killed if still running at the end.
class CaptureRun {
public:
    explicit CaptureRun(const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~CaptureRun();

    // Waits until the selection holds the keyboard and pointer; false when the program ended
    // first or the liveness limit passed.
    bool waitUntilSelecting();
    void terminate();
    // Waits for the end; a program still running after the liveness limit is killed.
    ProgramExit waitForExit();

private:
    QProcess m_process;
};

// Another client holds the keyboard and pointer: ours are refused with AlreadyGrabbed (a grab
// we get is given back at once).
bool keyboardAndPointerHeldElsewhere();

// xdotool commands that press the left button at `from`, drag to `to` and release.
QString dragCommands(QPoint from, QPoint to);

} // namespace tarnwick::test
