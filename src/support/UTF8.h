#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tarnwick {

// `bytes` as text when they are valid UTF-8.
std::optional<QString> decodeUTF8(QByteArrayView bytes);

} // namespace tarnwick
