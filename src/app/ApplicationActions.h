#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace tarnwick {

// The running instance's org.freedesktop.Application object on the session bus, the desktop's
// way to run an application's actions: `tarnwick --capture` and `tarnwick --quick-chat` started
// while an instance runs call ActivateAction here. Each action runs on a later loop turn.
class ApplicationActions final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static inline const QString busName = QStringLiteral("org.tarnwick.Tarnwick");
    static inline const QString objectPath = QStringLiteral("/org/tarnwick/Tarnwick");

    explicit ApplicationActions(QHash<QString, std::function<void()>> actions);

    // Exports the object and takes the bus name; false with a reason when either fails.
    bool publish(QDBusConnection connection, QString* errorMessage);

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    Q_SCRIPTABLE void ActivateAction(
        const QString& name, const QVariantList& parameter, const QVariantMap& platformData);

private:
    QHash<QString, std::function<void()>> m_actions;
};

} // namespace tarnwick
