#pragma once

namespace tarnwick {

// The one action a quota card offers: sign-up for an anonymous device, else an upgrade.
enum class QuotaExceededAction { signUp, upgrade };

} // namespace tarnwick
