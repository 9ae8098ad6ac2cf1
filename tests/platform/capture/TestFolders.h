#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tarnwick::test {

// Everything in `folder`, hidden entries included.
QStringList folderEntries(const QString& folder);

// A path at which not even root can create a file.
struct UnwritablePath {
    const char* name;
    // Makes what the path needs in `parent` (a regular file, a folder) and gives the path; empty on
    // failure.
    QString (*make)(const QString& parent);
};

// Below a regular file, in a missing folder, and an existing folder.
const std::vector<UnwritablePath>& unwritablePaths();

} // namespace tarnwick::test
