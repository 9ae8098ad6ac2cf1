/*
 * Reads an action name from the command line and hands it to the instance that is already running,
 * with a blocking D-Bus call. The call carries the action, an empty parameter list and the
 * activation values found in the environment. It is repeated while nobody owns the bus name; a
 * normal reply or another error ends the loop.
 */
#include "app/LaunchAction.h"

#include "app/ApplicationActions.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// The instance takes its bus name right after its lock; this covers its start on a busy machine.
constexpr auto startingInstanceLimit = 10s;
constexpr auto askAgainPause = 100ms;
constexpr int callTimeoutMilliseconds = 5000;

QVariantMap platformData(const QProcessEnvironment& environment)
{
    QVariantMap data;
    if (const QString token = environment.value(QStringLiteral("XDG_ACTIVATION_TOKEN")); !token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    if (const QString id = environment.value(QStringLiteral("DESKTOP_STARTUP_ID")); !id.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), id);
    return data;
}

} // namespace

std::optional<QString> LaunchAction::fromArguments(const QStringList& arguments)
{
    std::optional<QString> action;
    // The loop runs on after a match, so the last option wins: `--capture --quick-chat` gives
    // quick-chat. Other arguments are passed over.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QStringLiteral("--capture"))
            action = capture;
        else if (argument == QStringLiteral("--quick-chat"))
            action = quickChat;
    }
    return action;
}

std::optional<QString> LaunchAction::sendToRunningInstance(
    const QDBusConnection& connection, const QString& action, const QProcessEnvironment& environment)
{
    if (!connection.isConnected())
        return connection.lastError().message();
    QDBusMessage call = QDBusMessage::createMethodCall(ApplicationActions::busName, ApplicationActions::objectPath,
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
    call.setArguments({action, QVariantList(), platformData(environment)});
    const QDeadlineTimer deadline(startingInstanceLimit);
    for (;;) {
        const QDBusMessage reply = connection.call(call, QDBus::Block, callTimeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return std::nullopt;
        // Only a missing bus name leads to another try, as the action cannot have run then. After
        // a timeout it may have, and a second quick-chat could undo the first.
        if (reply.errorName() != QDBusError::errorString(QDBusError::ServiceUnknown) || deadline.hasExpired())
            return reply.errorMessage();
        QThread::msleep(static_cast<unsigned long>(askAgainPause.count()));
    }
}

} // namespace tarnwick
