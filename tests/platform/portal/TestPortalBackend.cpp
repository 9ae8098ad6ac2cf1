/*
 * Answers portal calls with results that a test can script, and keeps what was asked so the test
 * can read it back. CreateSession stores the session path and BindShortcuts the request;
 * ListShortcuts and SetTrigger later work from that stored request through answer().
 * TestPortalControl holds references to the two backends, so what it sets takes effect on their
 * next call. Return values are portal response codes: 0 for success, 1 for cancelled, 2 for any
 * other end.
 */
#include "TestPortalBackend.h"

#include <QUrl>

namespace tarnwick::test {

// A stored description wins over the preferred trigger, even when it is empty: the hash falls back
// only for an id without an entry. With preferred trigger "CTRL+a", no entry yields "CTRL+a", an
// entry "F9" yields "F9", and an entry "" leaves the shortcut out of the result.
PortalShortcuts GlobalShortcutsBackend::answer(const PortalShortcuts& requested) const
{
    PortalShortcuts bound;
    for (const PortalShortcut& shortcut : requested) {
        const QString description = triggerDescriptions.value(
            shortcut.id, shortcut.properties.value(QStringLiteral("preferred_trigger")).toString());
        if (description.isEmpty())
            continue;
        bound.append({shortcut.id,
            {{QStringLiteral("description"), shortcut.properties.value(QStringLiteral("description"))},
                {QStringLiteral("trigger_description"), description}}});
    }
    return bound;
}

uint GlobalShortcutsBackend::CreateSession(const QDBusObjectPath&, const QDBusObjectPath& session_handle,
    const QString&, const QVariantMap&, QVariantMap& results)
{
    // Only the latest session is kept, so the signals below carry its path even if an earlier
    // session is still open.
    sessionHandle = session_handle.path();
    // The 1.16 frontend passes the shortcuts on and breaks its answer when they are missing.
    results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(PortalShortcuts {}));
    return 0;
}

uint GlobalShortcutsBackend::BindShortcuts(const QDBusObjectPath&, const QDBusObjectPath&,
    const PortalShortcuts& shortcuts, const QString&, const QVariantMap&, QVariantMap& results)
{
    for (const PortalShortcut& shortcut : shortcuts)
        binds.append(shortcut.id + u'=' + shortcut.properties.value(QStringLiteral("preferred_trigger")).toString());
    // Keeps the whole request, refused shortcuts included, so that a later SetTrigger can bring a
    // refused one back. It replaces the previous request, while `binds` keeps growing.
    lastBound = shortcuts;
    results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(answer(shortcuts)));
    return 0;
}

uint GlobalShortcutsBackend::ListShortcuts(const QDBusObjectPath&, const QDBusObjectPath&, QVariantMap& results)
{
    results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(answer(lastBound)));
    return 0;
}

uint ScreenshotBackend::Screenshot(
    const QDBusObjectPath&, const QString&, const QString&, const QVariantMap& options, QVariantMap& results)
{
    ++requests;
    lastInteractive = options.value(QStringLiteral("interactive")).toBool();
    if (answer == QStringLiteral("png")) {
        results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(picturePath).toString());
        return 0;
    }
    // Any answer other than "png" or "cancel" ends here as 2, not just "error".
    return answer == QStringLiteral("cancel") ? 1 : 2;
}

uint ScreenshotBackend::PickColor(
    const QDBusObjectPath&, const QString&, const QString&, const QVariantMap&, QVariantMap&)
{
    return 2;
}

uint AccessBackend::AccessDialog(const QDBusObjectPath&, const QString&, const QString&, const QString&, const QString&,
    const QString&, const QVariantMap&, QVariantMap&)
{
    return 0;
}

TestPortalControl::TestPortalControl(QObject* object, GlobalShortcutsBackend& shortcuts, ScreenshotBackend& screenshot)
    : QDBusAbstractAdaptor(object),
      m_shortcuts(shortcuts),
      m_screenshot(screenshot)
{
}

void TestPortalControl::Activate(const QString& id)
{
    Q_EMIT m_shortcuts.Activated(QDBusObjectPath(m_shortcuts.sessionHandle), id, 0, {});
    Q_EMIT m_shortcuts.Deactivated(QDBusObjectPath(m_shortcuts.sessionHandle), id, 0, {});
}

void TestPortalControl::SetTrigger(const QString& id, const QString& description)
{
    m_shortcuts.triggerDescriptions.insert(id, description);
    // Sends the full list as it now stands, not only the changed shortcut; before the first bind
    // the description is just stored for later.
    if (!m_shortcuts.lastBound.isEmpty())
        Q_EMIT m_shortcuts.ShortcutsChanged(
            QDBusObjectPath(m_shortcuts.sessionHandle), m_shortcuts.answer(m_shortcuts.lastBound));
}

QStringList TestPortalControl::Binds() const
{
    return m_shortcuts.binds;
}

void TestPortalControl::SetScreenshotAnswer(const QString& answer, const QString& picturePath)
{
    m_screenshot.answer = answer;
    m_screenshot.picturePath = picturePath;
}

int TestPortalControl::ScreenshotRequests() const
{
    return m_screenshot.requests;
}

bool TestPortalControl::LastScreenshotInteractive() const
{
    return m_screenshot.lastInteractive;
}

} // namespace tarnwick::test
