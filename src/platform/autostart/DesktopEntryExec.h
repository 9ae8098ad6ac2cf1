#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

// The value of a desktop entry's Exec key that runs `arguments` as they are: each argument with a
// reserved character is put in double quotes with `"`, `` ` ``, `$` and `\` escaped inside, `%`
// is doubled, and the result is escaped once more as a desktop entry string (`\` doubled, line
// breaks and tabs written as escapes). Nothing when an argument holds a control character that a
// desktop entry cannot carry at all.
std::optional<QString> desktopEntryExecValue(const QStringList& arguments);

} // namespace tarnwick
