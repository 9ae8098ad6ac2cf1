#pragma once

#include "platform/capture/FrozenScreen.h"

#include <QString>

#include <variant>
#include <vector>

namespace tarnwick {

// Grabs the content of every screen, in the order Qt lists them, or says why it could not.
std::variant<std::vector<FrozenScreen>, QString> grabScreens();

} // namespace tarnwick
