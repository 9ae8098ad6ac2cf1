#pragma once

#include <QtGlobal>

#include <optional>

namespace tarnwick {

// Whether the key of the X keycode is down right now, as the server sees it: also while another
// client, or a grab, receives its events. Nothing without an X connection.
std::optional<bool> isX11KeyDown(quint32 xKeycode);

} // namespace tarnwick
