#pragma once

#include "backend/TarnwickAccountServicing.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>
#include <stop_token>

namespace tarnwick {

// The account section's tasks; each ends with a fresh account status.
enum class AccountFlow {
    refresh,
    // Opens the browser sign-in and waits until it completes.
    signIn,
    // Opens the checkout page.
    checkout,
    // Opens the subscription-management page.
    portal,
};

using OpenURL = std::function<bool(const QUrl& url)>;

// Runs one flow against the account service, which must outlive it. Pages go to `openURL` only when
// they are https (or http on a loopback host) and the flow was not stopped; a page that cannot be
// opened fails with TarnwickAccountError::missingURL. Service errors pass through unchanged.
QCoro::Task<TarnwickAccountStatus> runAccountFlow(
    AccountFlow flow, TarnwickAccountServicing* service, AppConfig config, OpenURL openURL, std::stop_token stop);

} // namespace tarnwick
