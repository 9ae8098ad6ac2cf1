#pragma once

#include <QString>

#include <stdexcept>

namespace tarnwick {

// A login-item change that could not be made; what() names the file and the reason.
class LoginItemError final : public std::runtime_error {
public:
    explicit LoginItemError(const QString& text) : std::runtime_error(text.toStdString()) { }
};

} // namespace tarnwick
