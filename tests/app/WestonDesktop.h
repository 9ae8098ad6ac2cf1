#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace tarnwick::test {

// A Wayland session for one test: weston on its headless back end with XWayland, so both a
// Wayland display and an X display (XWayland) exist, and a tray host on that X display. Stopped
// at the end.
class WestonDesktop {
public:
    // The Wayland socket goes into `runtimeFolder`.
    explicit WestonDesktop(const QString& runtimeFolder);
    ~WestonDesktop();
    WestonDesktop(const WestonDesktop&) = delete;
    WestonDesktop& operator=(const WestonDesktop&) = delete;

    // Whether weston came up and announced its X display; why not otherwise.
    bool isReady() const { return m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }
    QString xDisplay() const { return m_xDisplay; }

    // `environment` inside this Wayland session: WAYLAND_DISPLAY, DISPLAY, XDG_SESSION_TYPE.
    QProcessEnvironment sessionEnvironment(QProcessEnvironment environment) const;

private:
    QProcess m_weston;
    QProcess m_trayHost;
    QString m_socket;
    QString m_xDisplay;
    QString m_problem;
};

} // namespace tarnwick::test
