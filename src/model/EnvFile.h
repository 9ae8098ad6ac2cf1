#pragma once

#include "model/ConfigEnvironment.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace tarnwick {

// The KEY=VALUE content of the one ".env.local" file found by the configuration search.
struct EnvFile {
    QHash<QString, QString> values;

    // The parsed content of the first candidate that exists, or an empty map. The search stops at
    // that candidate even when it cannot be read.
    static EnvFile load(const ConfigEnvironment& env);

    // The candidate files in search order; a path may occur twice.
    static QStringList candidatePaths(const ConfigEnvironment& env);

    static QHash<QString, QString> parse(const QString& text);

    // Larger files count as unreadable.
    static constexpr qint64 maximumFileSize = 1024 * 1024;
};

} // namespace tarnwick
