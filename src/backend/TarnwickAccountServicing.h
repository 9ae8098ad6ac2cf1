#pragma once

#include "backend/TarnwickAccountStatus.h"
#include "backend/TarnwickLoginChallenge.h"
#include "model/AppConfig.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <stop_token>

namespace tarnwick {

// The account service as the chat engine and the settings window use it. A stop ends any of the
// operations with CancellationError.
class TarnwickAccountServicing {
public:
    virtual ~TarnwickAccountServicing() = default;

    virtual QCoro::Task<TarnwickAccountStatus> accountStatus(AppConfig config, std::stop_token token) = 0;
    // The checkout page for an upgrade.
    virtual QCoro::Task<QUrl> checkoutURL(AppConfig config, std::stop_token token) = 0;
    // The subscription-management page.
    virtual QCoro::Task<QUrl> billingPortalURL(AppConfig config, std::stop_token token) = 0;
    virtual QCoro::Task<TarnwickLoginChallenge> createGoogleLoginChallenge(AppConfig config, std::stop_token token) = 0;
    virtual QCoro::Task<void> waitForGoogleLogin(AppConfig config, QString challengeID, std::stop_token token) = 0;
};

} // namespace tarnwick
