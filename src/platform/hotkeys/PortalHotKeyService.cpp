/*
 * Turns a hot key into the portal's trigger format, registers it with the shared session and
 * derives a notice from the desktop's later answer. A true return therefore means only that the
 * shortcut was handed over. Letting go is done by pausing, so the desktop's binding stays and a
 * later registration lifts the pause.
 */
#include "platform/hotkeys/PortalHotKeyService.h"

#include "platform/hotkeys/PortalGlobalShortcuts.h"
#include "platform/hotkeys/PortalTrigger.h"
#include "support/RunCallback.h"

namespace tarnwick {

PortalHotKeyService::PortalHotKeyService(
    TarnwickHotKeyPurpose purpose, std::function<void()> onPressed, PortalGlobalShortcuts& portal)
    : m_purpose(purpose),
      m_onPressed(std::move(onPressed)),
      m_portal(portal)
{
}

QString PortalHotKeyService::portalID(TarnwickHotKeyPurpose purpose)
{
    return purpose == TarnwickHotKeyPurpose::capture ? QStringLiteral("capture") : QStringLiteral("quick-chat");
}

QString PortalHotKeyService::otherTriggerNotice(const QString& triggerDescription)
{
    return QStringLiteral("Your desktop uses %1 for this shortcut.").arg(triggerDescription);
}

bool PortalHotKeyService::registerHotKey(const TarnwickHotKey& hotKey)
{
    const std::optional<QString> trigger = portalTrigger(hotKey);
    if (!trigger) {
        // No new trigger reaches the portal here, so the earlier shortcut is paused to keep it
        // from firing after a false return.
        unregisterHotKey();
        return false;
    }
    // Kept for comparison with the trigger the desktop reports later.
    m_hotKey = hotKey;
    // The service lives as long as the delegate that owns the portal session.
    m_portal.setShortcut(portalID(m_purpose),
        {
            .description = m_purpose == TarnwickHotKeyPurpose::capture ? QStringLiteral("Capture & Ask")
                                                                       : QStringLiteral("Quick Chat"),
            .preferredTrigger = *trigger,
            .onActivated = m_onPressed,
            .onTriggerReported
            = [this](const std::optional<QString>& description) { handleTriggerReported(description); },
        });
    // setShortcut leaves the paused flag alone, so without this a shortcut registered again after
    // unregisterHotKey would stay silent.
    m_portal.setPaused(portalID(m_purpose), false);
    return true;
}

void PortalHotKeyService::unregisterHotKey()
{
    m_portal.setPaused(portalID(m_purpose), true);
}

void PortalHotKeyService::handleTriggerReported(const std::optional<QString>& triggerDescription)
{
    // Stays empty when the reported trigger matches the hot key, which clears an earlier notice.
    // No trigger is a failure, and a different one is guidance that names it.
    std::optional<HotKeyNotice> notice;
    if (!triggerDescription)
        notice = HotKeyNotice {refusedNotice, HotKeyNotice::Kind::failure};
    else if (m_hotKey && !triggerDescribesHotKey(*triggerDescription, *m_hotKey))
        notice = HotKeyNotice {otherTriggerNotice(*triggerDescription), HotKeyNotice::Kind::guidance};
    // The desktop may report the same result repeatedly; the handler runs only when the text or
    // kind differs.
    if (notice == m_notice)
        return;
    // Stored before the callback, so a handler that calls notice() sees the new state.
    m_notice = std::move(notice);
    runCallback(m_onNoticeChanged);
}

} // namespace tarnwick
