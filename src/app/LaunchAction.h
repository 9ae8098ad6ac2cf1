#pragma once

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

// What a start asks for beyond running: `--capture` starts a capture, `--quick-chat` shows or
// hides Quick Chat. The desktop's keyboard settings bind these commands where its portal cannot
// bind global shortcuts.
struct LaunchAction {
    static inline const QString capture = QStringLiteral("capture");
    static inline const QString quickChat = QStringLiteral("quick-chat");

    // The action name of the last action option among `arguments` (the program name first);
    // nothing without one.
    static std::optional<QString> fromArguments(const QStringList& arguments);

    // Asks the running instance over the session bus to run `action`, passing on the activation
    // token or startup id the desktop handed this process. While the instance is still starting
    // and not yet on the bus, asks again for a few seconds. The error's text on failure.
    static std::optional<QString> sendToRunningInstance(
        const QDBusConnection& connection, const QString& action, const QProcessEnvironment& environment);
};

} // namespace tarnwick
