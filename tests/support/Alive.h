#pragma once

#include <QPointer>

#include <stdexcept>

namespace tarnwick::test {

// The object a guard still points at. A test that reaches an object already gone fails with an
// exception instead of dereferencing null, and the optimiser sees the check.
template <typename T> T& alive(const QPointer<T>& guard)
{
    T* const object = guard.data();
    if (!object)
        throw std::runtime_error("the guarded object is gone");
    return *object;
}

} // namespace tarnwick::test
