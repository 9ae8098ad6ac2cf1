#pragma once

#include <QString>

#include <exception>

namespace tarnwick {

// The user-facing text of a failure: what() of the project's errors, which carry their texts.
QString errorDescription(const std::exception_ptr& failure);

} // namespace tarnwick
