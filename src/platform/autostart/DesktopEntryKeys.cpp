/*
 * Walks the decoded text line by line and collects pairs while inside the entry group. The map is
 * made at the group's header, so an empty group gives an empty map, not a missing value.
 */
#include "platform/autostart/DesktopEntryKeys.h"

#include "support/UTF8.h"

#include <QList>

namespace tarnwick {

std::optional<QHash<QString, QString>> desktopEntryKeys(QByteArrayView content)
{
    const std::optional<QString> text = decodeUTF8(content);
    if (!text)
        return std::nullopt;
    std::optional<QHash<QString, QString>> keys;
    bool inEntryGroup = false;
    for (const QStringView line : QStringView(*text).split(u'\n')) {
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        if (line.startsWith(u'[')) {
            inEntryGroup = line.trimmed() == u"[Desktop Entry]";
            if (inEntryGroup && !keys)
                keys.emplace();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Only the first equals sign splits, so "Exec=a=b" gives "a=b"; a repeated key keeps its
        // last value.
        if (inEntryGroup && equals > 0)
            keys->insert(line.first(equals).trimmed().toString(), line.sliced(equals + 1).trimmed().toString());
    }
    return keys;
}

} // namespace tarnwick
