#pragma once

#include "platform/hotkeys/HotKeyRegistering.h"
#include "platform/hotkeys/TarnwickHotKeyPurpose.h"

namespace tarnwick {

// A shortcut slot on a desktop whose portal offers no global shortcuts: no application can
// register one there, so the user binds the command in the desktop's keyboard settings. Every
// registration succeeds without effect, and the notice says what to bind.
class DesktopSettingsHotKeySlot final : public HotKeyRegistering {
public:
    explicit DesktopSettingsHotKeySlot(TarnwickHotKeyPurpose purpose) : m_purpose(purpose) { }

    bool registerHotKey(const TarnwickHotKey&) override { return true; }
    void unregisterHotKey() override { }
    std::optional<HotKeyNotice> notice() const override { return HotKeyNotice {commandNotice(m_purpose)}; }

    // "tarnwick --capture" or "tarnwick --quick-chat".
    static QString command(TarnwickHotKeyPurpose purpose);
    // "Set this shortcut in your desktop's keyboard settings: run tarnwick --capture".
    static QString commandNotice(TarnwickHotKeyPurpose purpose);

private:
    TarnwickHotKeyPurpose m_purpose;
};

} // namespace tarnwick
