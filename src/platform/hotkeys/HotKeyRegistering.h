#pragma once

#include "model/TarnwickHotKey.h"

namespace tarnwick {

// One global shortcut slot. Each registration replaces what the slot held before.
class HotKeyRegistering {
public:
    virtual ~HotKeyRegistering() = default;

    // True when `hotKey` is now active; after a failure the slot holds nothing.
    virtual bool registerHotKey(const TarnwickHotKey& hotKey) = 0;
    // Lets go of whatever the slot holds.
    virtual void unregisterHotKey() = 0;
};

} // namespace tarnwick
