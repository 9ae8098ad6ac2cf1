#pragma once

#include <QObject>

#include <memory>

namespace tarnwick {

// Deleter for objects that may still be inside one of their own signals (a finished reply or
// job): they go on a later event-loop turn.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T> using DeleteLaterPointer = std::unique_ptr<T, DeleteLater>;

} // namespace tarnwick
