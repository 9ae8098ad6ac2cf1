#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::test {

// Everything in `folder`, hidden entries included.
QStringList folderEntries(const QString& folder);

// Paths in `parent` at which not even root can create a file: below a regular file, in a missing
// folder, and an existing folder (last). Creates the regular file and the folder; empty on failure.
QStringList unwritablePaths(const QString& parent);

} // namespace tarnwick::test
