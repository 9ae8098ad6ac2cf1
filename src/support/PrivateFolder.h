#pragma once

#include <QString>

#include <optional>

namespace tarnwick {

// Why `path` is not a private folder, or no value when it is one: a directory, not a symbolic
// link, owned by the effective user, that neither group nor others may enter.
std::optional<QString> privateFolderProblem(const QString& path);

// Makes `path` a private folder: creates it (missing parents as usual) with mode 0700 and narrows
// the mode of one the user already owns. Gives the problem when the result is not private.
std::optional<QString> preparePrivateFolder(const QString& path);

} // namespace tarnwick
