#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tarnwick::test {

// A child process of the test, stopped at the end.
class ChildProcess {
public:
    ChildProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// An X server of the test's own (Xvfb, 1024x768 unless told), for a tray host or a window manager
// the test starts itself.
class OwnXServer {
public:
    explicit OwnXServer(const QProcessEnvironment& environment, QSize size = {1024, 768});

    // ":N"; empty when the server did not start.
    QString display() const { return m_display; }
    // The environment it was started with, for programs on this server.
    QProcessEnvironment environment() const { return m_environment; }
    // The screen's pixels in `area`, as the server shows them now; a null image when they cannot be read.
    QImage grab(const QRect& area) const;

private:
    ChildProcess m_xvfb;
    QString m_display;
    QProcessEnvironment m_environment;
};

// Points the test's own X tools (xdotool) at another display for its lifetime.
class XToolsDisplay {
public:
    explicit XToolsDisplay(const QString& display);
    ~XToolsDisplay();
    XToolsDisplay(const XToolsDisplay&) = delete;
    XToolsDisplay& operator=(const XToolsDisplay&) = delete;

private:
    QByteArray m_previous;
};

} // namespace tarnwick::test
