/*
 * Chooses the quota card's action; without a snapshot it is an upgrade.
 */
#include "chat/QuotaExceededNotice.h"

namespace tarnwick {

QuotaExceededAction QuotaExceededNotice::action() const
{
    return quota && quota->tier == u"anonymous" ? QuotaExceededAction::signUp : QuotaExceededAction::upgrade;
}

} // namespace tarnwick
