#include "platform/portal/PortalShortcut.h"

#include <QDBusMetaType>

namespace tarnwick {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void registerPortalTypes()
{
    // QDBusConnection::connect finds a slot's parameter types by name, and Qt knows the name of
    // QDBusObjectPath only once the type is registered: until then a slot taking one is refused.
    qRegisterMetaType<QDBusObjectPath>();
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
    // Slots name the list by its alias, with or without the namespace.
    qRegisterMetaType<PortalShortcuts>("PortalShortcuts");
    qRegisterMetaType<PortalShortcuts>("tarnwick::PortalShortcuts");
}

PortalShortcuts portalShortcuts(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("a(sa{sv})"))
            return {};
        return qdbus_cast<PortalShortcuts>(argument);
    }
    return value.value<PortalShortcuts>();
}

} // namespace tarnwick
