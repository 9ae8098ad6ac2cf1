/*
 * Builds the trigger text for a hot key and tells whether a desktop's own description means the
 * same one. For that comparison the description and the text built here go through the same
 * normalising step and are compared as sets.
 */
#include "platform/hotkeys/PortalTrigger.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace tarnwick {
namespace {

struct PortalModifier {
    quint32 flag;
    const char16_t* name;
};

// The portal's modifier names in the order the shortcut format lists them.
constexpr PortalModifier portalModifiers[] {
    {TarnwickHotKey::commandModifier, u"CTRL"},
    {TarnwickHotKey::optionModifier, u"ALT"},
    {TarnwickHotKey::shiftModifier, u"SHIFT"},
    {TarnwickHotKey::controlModifier, u"LOGO"},
};

// Key names that differ between the shown name and the XKB key name.
QString xkbKeyName(const QString& displayName)
{
    static const QHash<QString, QString> renamed {
        {QStringLiteral("Space"), QStringLiteral("space")},
        {QStringLiteral("Esc"), QStringLiteral("Escape")},
    };
    if (const auto found = renamed.constFind(displayName); found != renamed.cend())
        return *found;
    // A letter's XKB name depends on case, so "A" becomes "a"; longer names such as "F5" pass
    // unchanged.
    return displayName.size() == 1 ? displayName.toLower() : displayName;
}

// The parts of a trigger in one spelling, independent of their order and letter case.
QSet<QString> normalisedParts(const QString& trigger)
{
    static const QHash<QString, QString> aliases {
        {QStringLiteral("CONTROL"), QStringLiteral("CTRL")},
        {QStringLiteral("PRIMARY"), QStringLiteral("CTRL")},
        {QStringLiteral("META"), QStringLiteral("LOGO")},
        {QStringLiteral("SUPER"), QStringLiteral("LOGO")},
        {QStringLiteral("ESC"), QStringLiteral("ESCAPE")},
        {QStringLiteral("ENTER"), QStringLiteral("RETURN")},
    };
    QSet<QString> parts;
    for (const QString& part : trigger.split(u'+', Qt::SkipEmptyParts)) {
        // Upper-casing comes before the lookup because the alias keys are upper case.
        // "Control+Shift+Space" gives CTRL, SHIFT and SPACE, the same set as "CTRL+SHIFT+space".
        QString name = part.trimmed().remove(u'<').remove(u'>').toUpper();
        parts.insert(aliases.value(name, name));
    }
    return parts;
}

} // namespace

std::optional<QString> portalTrigger(const TarnwickHotKey& hotKey)
{
    const QString keyName = TarnwickHotKey::keyDisplayString(hotKey.keyCode);
    // A name with this prefix counts as no name, so there is no trigger and triggerDescribesHotKey
    // answers false.
    if (keyName.startsWith(QStringLiteral("Key ")))
        return std::nullopt;
    QStringList parts;
    for (const PortalModifier& modifier : portalModifiers) {
        if (hotKey.modifierFlags & modifier.flag)
            parts.append(QString::fromUtf16(modifier.name));
    }
    parts.append(xkbKeyName(keyName));
    return parts.join(u'+');
}

bool triggerDescribesHotKey(const QString& triggerDescription, const TarnwickHotKey& hotKey)
{
    const std::optional<QString> trigger = portalTrigger(hotKey);
    // The empty case must be ruled out first, since the right-hand side dereferences the trigger.
    return trigger && normalisedParts(triggerDescription) == normalisedParts(*trigger);
}

} // namespace tarnwick
