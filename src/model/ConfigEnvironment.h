#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace tarnwick {

// What the configuration reads from the process: its environment, the user's home folder, the
// working folder and the application's resources folder. Tests build their own.
struct ConfigEnvironment {
    QHash<QString, QString> variables;
    QString homePath;
    QString currentPath;
    std::optional<QString> resourcesPath;
    // Whose ".env.local" files are trusted: the effective user's (and root's).
    uint userID = effectiveUserID();

    static uint effectiveUserID();

    // The running process's values; the resources folder only when it exists.
    static ConfigEnvironment current();
};

} // namespace tarnwick
