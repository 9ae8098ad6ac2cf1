#pragma once

#include "platform/hotkeys/HotKeyRegistering.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// A shortcut slot whose real slot is known only later, when the desktop has answered whether it
// binds global shortcuts. Until then a registration is taken as handed over (the desktop answers
// later anyway) and only kept; the owner registers again once the real slot is there.
class DeferredHotKeySlot final : public HotKeyRegistering {
public:
    bool registerHotKey(const TarnwickHotKey& hotKey) override;
    void unregisterHotKey() override;
    std::optional<HotKeyNotice> notice() const override;
    void setOnNoticeChanged(std::function<void()> onNoticeChanged) override;

    // From now on every call goes to `slot`.
    void resolve(std::unique_ptr<HotKeyRegistering> slot);
    bool isResolved() const { return m_slot != nullptr; }

private:
    std::unique_ptr<HotKeyRegistering> m_slot;
    std::function<void()> m_onNoticeChanged;
};

} // namespace tarnwick
