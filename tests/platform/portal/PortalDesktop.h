#pragma once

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

    // Calls the backend's control interface; the reply (an error message when it failed).
    QDBusMessage control(const QString& method, const QVariantList& arguments = {}) const;

private:
    QProcess& start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    bool waitForName(const QString& name, QProcess& owner);
    void fail(const QString& problem);

    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_busAddress;
    QString m_connectionName;
    QString m_problem;
};

} // namespace tarnwick::test
