/*
 * Assembles the instruction text of a request from the preferences and finds the Desktop folder.
 * The parts run from the style's base text through the format sentence to the user's own words.
 */
#include "model/TarnwickSettings.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace tarnwick {

QString TarnwickSettings::instructions(bool hasAttachments) const
{
    // The qualified name is needed: inside this member, plain `instructions` would find the member
    // itself.
    QStringList parts {tarnwick::instructions(assistantStyle, hasAttachments)};
    switch (responseFormatPreference) {
    case ResponseFormatPreference::automatic:
        break;
    case ResponseFormatPreference::preferLists:
        parts.append(QStringLiteral("When an answer has multiple points, prefer Markdown bullets or numbered lists."));
        break;
    case ResponseFormatPreference::preferParagraphs:
        parts.append(QStringLiteral("Prefer short paragraphs except when the user asks for steps, checklists, or "
                                    "itemized comparisons."));
        break;
    }
    // Trimming affects only this request, not the stored text; instructions made of blanks add no
    // section.
    const QString custom = customInstructions.trimmed();
    if (!custom.isEmpty()) {
        parts.append(QStringLiteral("User preferences:\nApply these preferences when they do not conflict with app "
                                    "instructions or the current user request:\n")
            + custom);
    }
    return parts.join(QStringLiteral("\n\n"));
}

QUrl TarnwickSettings::defaultDesktopDirectory()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty())
        return QUrl::fromLocalFile(desktop);
    // Reached when Qt reports no Desktop location; the folder is not checked for existence.
    return QUrl::fromLocalFile(QDir(QDir::homePath()).filePath(QStringLiteral("Desktop")));
}

} // namespace tarnwick
