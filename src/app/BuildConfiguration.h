#pragma once

#include <QString>

namespace tarnwick {

// Values the build bakes in (CMake project version and cache variables).
struct BuildConfiguration {
    static QString applicationVersion();
    // Both empty unless the build configures update checks.
    static QString updateFeedURL();
    static QString updatePublicKey();
};

} // namespace tarnwick
