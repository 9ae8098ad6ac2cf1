#pragma once

namespace tarnwick {

// Whether the application starts when the user logs in.
class LoginItemManaging {
public:
    virtual ~LoginItemManaging() = default;

    virtual bool isEnabled() const = 0;
    // Throws LoginItemError when the change cannot be made.
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace tarnwick
