#pragma once

#include <functional>

namespace tarnwick {

// Whether the desktop has a tray host for the status item, followed for as long as the
// application runs: a panel may start after the application, and may restart.
class TrayHostWatching {
public:
    virtual ~TrayHostWatching() = default;

    virtual bool hasHost() const = 0;
    // Runs whenever a host comes (also one of another kind, or the same one again) and when the
    // last one goes; an icon made before a host came, or for a host that went, is not shown.
    virtual void setOnHostsChanged(std::function<void()> onHostsChanged) = 0;
};

} // namespace tarnwick
