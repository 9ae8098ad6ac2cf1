#pragma once

namespace tarnwick {

// Whether the application presents itself as a regular one (while one of its windows is shown) or
// lives in the tray only. Linux desktops have no counterpart; the decision is kept and recorded.
enum class ActivationPolicy { regular, accessory };

} // namespace tarnwick
