/*
 * Tests run in order, a missing user before the tier; a "pro" tier without enabled billing or a
 * non-empty customer identifier ends at none, as does an unknown tier.
 */
#include "backend/TarnwickAccountAction.h"

namespace tarnwick {

TarnwickAccountAction accountAction(const TarnwickAccountStatus& status)
{
    if (!status.user)
        return TarnwickAccountAction::signIn;
    const QString& tier = status.quota.tier;
    if (tier == u"anonymous")
        return TarnwickAccountAction::signIn;
    if (tier == u"free")
        return TarnwickAccountAction::upgrade;
    const bool hasCustomer = status.user->stripeCustomerID && !status.user->stripeCustomerID->isEmpty();
    if (tier == u"pro" && status.stripeEnabled && hasCustomer)
        return TarnwickAccountAction::manage;
    return TarnwickAccountAction::none;
}

} // namespace tarnwick
