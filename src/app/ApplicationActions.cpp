/*
 * Offers a fixed table of named actions to other processes over D-Bus. publish puts the object and
 * its bus name on the connection; after that ActivateAction looks up the requested name and runs
 * its function on a later turn of the event loop.
 */
#include "app/ApplicationActions.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QTimer>

namespace tarnwick {

ApplicationActions::ApplicationActions(QHash<QString, std::function<void()>> actions) : m_actions(std::move(actions))
{
}

bool ApplicationActions::publish(QDBusConnection connection, QString* errorMessage)
{
    // The object goes up before the name, so a caller that finds the name finds the object too.
    // errorMessage must not be null; it is written only on failure.
    if (!connection.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        *errorMessage = connection.lastError().message();
        return false;
    }
    // Only this process runs (the single-instance lock says so), so the name is ours to take.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection.interface()->registerService(
        busName, QDBusConnectionInterface::ReplaceExistingService, QDBusConnectionInterface::DontAllowReplacement);
    // A valid reply can still be a refusal, when another owner keeps the name.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        *errorMessage = reply.isValid() ? QStringLiteral("the name %1 is taken").arg(busName) : reply.error().message();
        // Undoes the first step, so a failed publish leaves no object behind.
        connection.unregisterObject(objectPath);
        return false;
    }
    return true;
}

void ApplicationActions::Activate(const QVariantMap&)
{
}

void ApplicationActions::Open(const QStringList&, const QVariantMap&)
{
}

void ApplicationActions::ActivateAction(const QString& name, const QVariantList&, const QVariantMap&)
{
    const auto action = m_actions.constFind(name);
    if (action == m_actions.cend()) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Tarnwick has no action \"%1\".").arg(name));
        return;
    }
    // The caller gets its answer first; the action may open windows.
    QTimer::singleShot(0, this, *action);
}

} // namespace tarnwick
