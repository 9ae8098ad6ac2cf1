#pragma once

#include "model/ConfigEnvironment.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace tarnwick {

// The KEY=VALUE content of the one ".env.local" file found by the configuration search.
struct EnvFile {
    QHash<QString, QString> values;

    // The parsed content of the first candidate that holds a setting, or an empty map. Only a file
    // that nobody but the user (or root) can have written counts; any other, and one that cannot
    // be read as text, is skipped with a warning that names it.
    static EnvFile load(const ConfigEnvironment& env);

    // The candidate files in search order; a path may occur twice.
    static QStringList candidatePaths(const ConfigEnvironment& env);

    static QHash<QString, QString> parse(const QString& text);

    // Larger files count as unreadable.
    static constexpr qint64 maximumFileSize = 1024 * 1024;
};

} // namespace tarnwick
