#pragma once

#include "model/ConfigEnvironment.h"
#include "model/RefusedConfiguration.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

// The KEY=VALUE content of the one ".env.local" file found by the configuration search.
struct EnvFile {
    QHash<QString, QString> values;
    // The first candidate that was not read, when no later one holds a setting.
    std::optional<RefusedConfiguration> refused;

    // The parsed content of the first candidate that holds a Tarnwick setting, or an empty map.
    // Only a file that nobody but the user (or root) can have written is read; any other, and one
    // that cannot be read as text, is skipped with a warning that names it. A file without any
    // Tarnwick setting is passed over, so that it cannot hide the files after it.
    static EnvFile load(const ConfigEnvironment& env);

    // The candidate files in search order; a path may occur twice.
    static QStringList candidatePaths(const ConfigEnvironment& env);

    static QHash<QString, QString> parse(const QString& text);

    // Larger files count as unreadable.
    static constexpr qint64 maximumFileSize = 1024 * 1024;
};

} // namespace tarnwick
