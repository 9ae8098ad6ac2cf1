/*
 * Passes policies on to a recorder and runs the icon callback on the first regular one.
 */
#include "app/WindowIconActivationPolicy.h"

#include <utility>

namespace tarnwick {

WindowIconActivationPolicy::WindowIconActivationPolicy(std::function<void()> setWindowIcon)
    : m_setWindowIcon(std::move(setWindowIcon))
{
}

void WindowIconActivationPolicy::setActivationPolicy(ActivationPolicy policy)
{
    m_recorder.setActivationPolicy(policy);
    // The member is emptied before the call, so a policy change made inside the callback cannot
    // run it again.
    if (policy == ActivationPolicy::regular && m_setWindowIcon)
        std::exchange(m_setWindowIcon, {})();
}

} // namespace tarnwick
