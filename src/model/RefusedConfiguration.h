#pragma once

#include <QString>

namespace tarnwick {

// A configuration file the search would have read but did not trust. While it stands, nothing is
// sent: the default backend must not answer in its place.
struct RefusedConfiguration {
    QString path; // as the user knows it: the home folder written as "~"
    QString reason; // why it was not read
    QString fix; // what the user can do about it

    // "Tarnwick did not read PATH: REASON. FIX"
    QString text() const;

    // The refusal of the file at `path`, written relative to `homePath`; `narrowable` is the file
    // or folder of the user's own whose write permission for group and others caused it, if any.
    static RefusedConfiguration of(
        const QString& path, const QString& reason, const QString& narrowable, const QString& homePath);
};

} // namespace tarnwick
