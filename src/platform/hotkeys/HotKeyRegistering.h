#pragma once

#include "model/TarnwickHotKey.h"
#include "platform/hotkeys/HotKeyNotice.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarnwick {

// One global shortcut slot. Each registration replaces what the slot held before.
class HotKeyRegistering {
public:
    virtual ~HotKeyRegistering() = default;

    // True when `hotKey` is now active (or, where the desktop answers later, has been handed to
    // it); after a failure the slot holds nothing.
    virtual bool registerHotKey(const TarnwickHotKey& hotKey) = 0;
    // Lets go of whatever the slot holds.
    virtual void unregisterHotKey() = 0;

    // Nothing when all is as asked.
    virtual std::optional<HotKeyNotice> notice() const { return std::nullopt; }
    // Runs whenever notice() changes after the registration returned.
    virtual void setOnNoticeChanged(std::function<void()> onNoticeChanged) { (void)onNoticeChanged; }
};

} // namespace tarnwick
