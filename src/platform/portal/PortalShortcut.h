#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace tarnwick {

// One shortcut as the GlobalShortcuts portal passes it: an identifier and its properties
// ("description", "preferred_trigger", "trigger_description"); D-Bus type (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;

    friend bool operator==(const PortalShortcut&, const PortalShortcut&) = default;
};

using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// Registers the portal's compound types with Qt D-Bus; safe to call more than once.
void registerPortalTypes();

// The shortcuts of a results map entry such as "shortcuts"; empty when it holds none.
PortalShortcuts portalShortcuts(const QVariant& value);

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::PortalShortcut)
