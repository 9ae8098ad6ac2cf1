#pragma once

#include "platform/hotkeys/HotKeyRegistering.h"

#include <QtGlobal>

#include <functional>

namespace tarnwick {

class X11KeyGrabRegistry;

// One global shortcut of the application, grabbed through the registry under its identifier.
class HotKeyService final : public HotKeyRegistering {
public:
    // Grabs nothing yet. `onPressed` runs on the GUI thread, on a later loop turn than the press.
    HotKeyService(quint32 eventHotKeyID, std::function<void()> onPressed, X11KeyGrabRegistry& registry);
    ~HotKeyService() override;
    HotKeyService(const HotKeyService&) = delete;
    HotKeyService& operator=(const HotKeyService&) = delete;

    // Replaces the shortcut this service held. False when the key has no counterpart on this
    // keyboard, another program or the other shortcut holds it, or there is no X display; the
    // service then holds nothing.
    bool registerHotKey(const TarnwickHotKey& hotKey) override;
    void unregisterHotKey() override;

private:
    quint32 m_eventHotKeyID;
    std::function<void()> m_onPressed;
    X11KeyGrabRegistry& m_registry;
};

} // namespace tarnwick
