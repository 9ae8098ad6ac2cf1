#pragma once

#include "support/BusStandIns.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tarnwick::test {

// A desktop's portals for one test: a private session bus that can start nothing by itself (so
// neither the document portal nor any other service joins it), the test portal backend on it, and
// Debian's real xdg-desktop-portal frontend using that backend. Everything is stopped at the end.
class PortalDesktop {
public:
    struct Options {
        bool globalShortcuts = true; // whether the backend offers GlobalShortcuts to the frontend
        // As at login, when the portal is still starting: the bus starts the frontend at the first
        // call to it, and the frontend comes up (and answers) only once the test calls
        // letFrontendStart().
        bool frontendStartsWhenLet = false;
    };

    explicit PortalDesktop(Options options);
    PortalDesktop() : PortalDesktop(Options {}) { }
    ~PortalDesktop();
    PortalDesktop(const PortalDesktop&) = delete;
    PortalDesktop& operator=(const PortalDesktop&) = delete;

    // Whether the bus, the backend and the frontend all came up; why not otherwise.
    bool isReady() const { return m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }

    QString busAddress() const { return m_busAddress; }
    // This process's connection to the private bus.
    QDBusConnection connection() const;
    // `environment` with the private bus as its session bus.
    QProcessEnvironment sessionEnvironment(QProcessEnvironment environment) const;

    // Lets a frontend that the bus is starting come up.
    void letFrontendStart() const;
    // Whether the frontend is on the bus.
    bool isFrontendUp() const;

    // Calls the backend's control interface; the reply (an error message when it failed).
    QDBusMessage control(const QString& method, const QVariantList& arguments = {}) const;

private:
    QProcess& start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    bool waitForName(const QString& name, QProcess& owner);
    void fail(const QString& problem);

    void describeFrontendService(const QProcessEnvironment& environment);

    QTemporaryDir m_folder;
    std::unique_ptr<::test::PrivateBus> m_bus; // stopped last: the others end with it anyway
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_busAddress;
    QString m_connectionName;
    QString m_problem;
};

} // namespace tarnwick::test
