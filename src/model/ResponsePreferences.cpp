/*
 * Gives each response preference the title a popup shows for it.
 */
#include "model/ResponsePreferences.h"

namespace tarnwick {
namespace {

QString capitalized(const QString& text)
{
    return text.left(1).toUpper() + text.mid(1);
}

} // namespace

QString popupTitle(ResponseFormatPreference preference)
{
    switch (preference) {
    case ResponseFormatPreference::automatic:
        return QStringLiteral("Auto");
    case ResponseFormatPreference::preferLists:
        return QStringLiteral("Prefer Lists");
    case ResponseFormatPreference::preferParagraphs:
        return QStringLiteral("Prefer Paragraphs");
    }
    // A new enumerator needs its own case above: reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}

QString popupTitle(ResponseVerbosity verbosity)
{
    // The title follows the raw value, so "medium" reads "Medium"; changing one changes the other.
    return capitalized(rawValue(verbosity));
}

QString popupTitle(ReasoningEffort effort)
{
    return capitalized(rawValue(effort));
}

} // namespace tarnwick
