/*
 * A flag kept per object lets the message out once; later calls return silently.
 */
#include "app/StandInConversationCoordinator.h"

#include <cstdio>

namespace tarnwick {

void StandInConversationCoordinator::sayUnavailable()
{
    if (m_said)
        return;
    m_said = true;
    std::fputs("Tarnwick: this build has no conversation windows yet.\n", stderr);
}

} // namespace tarnwick
