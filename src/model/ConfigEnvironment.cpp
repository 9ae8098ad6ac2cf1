/*
 * Takes a snapshot of the process's surroundings into a plain value, so later changes to the
 * environment or working folder do not reach it.
 */
#include "model/ConfigEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <unistd.h>

namespace tarnwick {

uint ConfigEnvironment::effectiveUserID()
{
    // The effective user, not the real one: the two can differ in a setuid process.
    return ::geteuid();
}

ConfigEnvironment ConfigEnvironment::current()
{
    ConfigEnvironment env;
    const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
    const QStringList keys = process.keys();
    for (const QString& key : keys)
        env.variables.insert(key, process.value(key));
    env.homePath = QDir::homePath();
    env.currentPath = QDir::currentPath();
    // applicationDirPath needs an application object; without one resourcesPath stays unset, as it
    // does when the folder is missing.
    if (QCoreApplication::instance()) {
        // Installed and build-tree layouts alike: <prefix>/bin/tarnwick next to <prefix>/share/tarnwick.
        const QString resources
            = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tarnwick"));
        if (QFileInfo(resources).isDir())
            env.resourcesPath = resources;
    }
    return env;
}

} // namespace tarnwick
