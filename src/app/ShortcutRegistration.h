#pragma once

#include "model/TarnwickHotKey.h"
#include "platform/hotkeys/HotKeyRegistering.h"
#include "platform/hotkeys/TarnwickHotKeyPurpose.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

class TarnwickSettingsStore;

// Keeps one stored global shortcut registered. When a newly chosen shortcut cannot be registered,
// the last one that was registered in this run is saved back and announced, and the error says
// so until a later registration succeeds. Nothing is ever saved for a shortcut that was not
// registered in this run, so a stored choice that another program holds at launch stays stored.
class ShortcutRegistration {
public:
    static inline const QString restoredError = QStringLiteral("Shortcut unavailable. Restored previous shortcut.");
    static inline const QString unavailableError = QStringLiteral("Shortcut unavailable.");

    ShortcutRegistration(TarnwickHotKeyPurpose purpose, TarnwickSettingsStore& settingsStore);

    // `onNoticeChanged` runs when the service's notice changes after a registration.
    void setService(std::unique_ptr<HotKeyRegistering> service, std::function<void()> onNoticeChanged = {});

    // Registers the shortcut of a fresh load of the store. True when the settings window is to be
    // given error(); false when a restored shortcut has just registered and the error of the
    // failure before it stays.
    bool registerConfigured();

    // Lets go of the shortcut until the next registration; the rule's state stays as it is.
    void unregister();

    // The failure of the last registration, else the desktop's refusal.
    std::optional<QString> error() const;
    // The desktop's guidance, while there is no error.
    std::optional<QString> notice() const;

private:
    std::optional<QString> serviceNotice(HotKeyNotice::Kind kind) const;

    TarnwickHotKeyPurpose m_purpose;
    TarnwickSettingsStore& m_settingsStore;
    std::unique_ptr<HotKeyRegistering> m_service;
    std::optional<TarnwickHotKey> m_lastRegistered;
    bool m_suppressNextSuccessErrorClear = false;
    std::optional<QString> m_error;
};

} // namespace tarnwick
