#pragma once

#include "backend/TarnwickAccountStatus.h"

namespace tarnwick {

// The one account action the interface offers for an account status.
enum class TarnwickAccountAction { signIn, upgrade, manage, none };

// Chooses by the quota's tier (not the user's), with exact, case-sensitive comparisons. Whether
// billing is enabled for an upgrade is left to the callers.
TarnwickAccountAction accountAction(const TarnwickAccountStatus& status);

} // namespace tarnwick
