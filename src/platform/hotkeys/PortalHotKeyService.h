#pragma once

#include "platform/hotkeys/HotKeyRegistering.h"
#include "platform/hotkeys/TarnwickHotKeyPurpose.h"

#include <functional>
#include <optional>

namespace tarnwick {

class PortalGlobalShortcuts;

// One global shortcut of the application bound through the GlobalShortcuts portal: the stored
// shortcut is the preferred trigger, and the desktop's answer decides the notice.
class PortalHotKeyService final : public HotKeyRegistering {
public:
    static inline const QString refusedNotice = QStringLiteral("Shortcut unavailable.");

    // `onPressed` runs on the GUI thread, on a later loop turn than the activation.
    PortalHotKeyService(TarnwickHotKeyPurpose purpose, std::function<void()> onPressed, PortalGlobalShortcuts& portal);

    // False for a key the portal's shortcut format cannot name; the desktop's answer comes later.
    bool registerHotKey(const TarnwickHotKey& hotKey) override;
    void unregisterHotKey() override;
    std::optional<HotKeyNotice> notice() const override { return m_notice; }
    void setOnNoticeChanged(std::function<void()> onNoticeChanged) override
    {
        m_onNoticeChanged = std::move(onNoticeChanged);
    }

    // The shortcut's identifier with the portal: "capture" or "quick-chat".
    static QString portalID(TarnwickHotKeyPurpose purpose);
    // "Your desktop uses Ctrl+Alt+P for this shortcut." for a trigger other than the stored one.
    static QString otherTriggerNotice(const QString& triggerDescription);

private:
    void handleTriggerReported(const std::optional<QString>& triggerDescription);

    TarnwickHotKeyPurpose m_purpose;
    std::function<void()> m_onPressed;
    PortalGlobalShortcuts& m_portal;
    std::optional<TarnwickHotKey> m_hotKey;
    std::optional<HotKeyNotice> m_notice;
    std::function<void()> m_onNoticeChanged;
};

} // namespace tarnwick
