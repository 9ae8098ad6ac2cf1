#pragma once

#include "platform/portal/PortalShortcut.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace tarnwick::test {

// The desktop side of the portals a test needs, behind the real xdg-desktop-portal frontend:
// GlobalShortcuts (records binds, answers with the preferred trigger or the one a test set,
// activates on request), Screenshot (answers with a picture, a cancel or a failure, as set) and
// Access (grants; the frontend exports Screenshot only with it). A control interface lets the test
// steer it.
class GlobalShortcutsBackend final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    explicit GlobalShortcutsBackend(QObject* object) : QDBusAbstractAdaptor(object) { }
    uint version() const { return 1; }

    QStringList binds; // "id=trigger" for each shortcut of each bind, in order
    QHash<QString, QString> triggerDescriptions; // set by the test: the desktop's choice, "" refuses
    QString sessionHandle;
    PortalShortcuts lastBound;

    PortalShortcuts answer(const PortalShortcuts& requested) const;

public Q_SLOTS:
    uint CreateSession(const QDBusObjectPath& handle, const QDBusObjectPath& session_handle, const QString& app_id,
        const QVariantMap& options, QVariantMap& results);
    uint BindShortcuts(const QDBusObjectPath& handle, const QDBusObjectPath& session_handle,
        const tarnwick::PortalShortcuts& shortcuts, const QString& parent_window, const QVariantMap& options,
        QVariantMap& results);
    uint ListShortcuts(const QDBusObjectPath& handle, const QDBusObjectPath& session_handle, QVariantMap& results);

Q_SIGNALS:
    void Activated(const QDBusObjectPath& session_handle, const QString& shortcut_id, qulonglong timestamp,
        const QVariantMap& options);
    void Deactivated(const QDBusObjectPath& session_handle, const QString& shortcut_id, qulonglong timestamp,
        const QVariantMap& options);
    void ShortcutsChanged(const QDBusObjectPath& session_handle, const tarnwick::PortalShortcuts& shortcuts);
};

class ScreenshotBackend final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Screenshot")
    Q_PROPERTY(uint version READ version)

public:
    explicit ScreenshotBackend(QObject* object) : QDBusAbstractAdaptor(object) { }
    uint version() const { return 2; }

    QString answer = QStringLiteral("cancel"); // "png", "cancel" or "error"
    QString picturePath;
    int requests = 0;
    bool lastInteractive = false;

public Q_SLOTS:
    uint Screenshot(const QDBusObjectPath& handle, const QString& app_id, const QString& parent_window,
        const QVariantMap& options, QVariantMap& results);
    uint PickColor(const QDBusObjectPath& handle, const QString& app_id, const QString& parent_window,
        const QVariantMap& options, QVariantMap& results);
};

class AccessBackend final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Access")

public:
    explicit AccessBackend(QObject* object) : QDBusAbstractAdaptor(object) { }

public Q_SLOTS:
    uint AccessDialog(const QDBusObjectPath& handle, const QString& app_id, const QString& parent_window,
        const QString& title, const QString& subtitle, const QString& body, const QVariantMap& options,
        QVariantMap& results);
};

class TestPortalControl final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tarnwick.TestPortal")

public:
    TestPortalControl(QObject* object, GlobalShortcutsBackend& shortcuts, ScreenshotBackend& screenshot);

public Q_SLOTS:
    // Presses the shortcut `id` of the last session.
    void Activate(const QString& id);
    // From now on the desktop uses `description` for `id` ("" refuses it); announces it at once
    // when something is bound.
    void SetTrigger(const QString& id, const QString& description);
    QStringList Binds() const;
    // "png" with the picture's path, "cancel" or "error".
    void SetScreenshotAnswer(const QString& answer, const QString& picturePath);
    int ScreenshotRequests() const;
    bool LastScreenshotInteractive() const;

private:
    GlobalShortcutsBackend& m_shortcuts;
    ScreenshotBackend& m_screenshot;
};

} // namespace tarnwick::test
