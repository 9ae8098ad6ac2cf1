#pragma once

#include "backend/TarnwickAccountServicing.h"

#include <QObject>
#include <QStringList>

#include <exception>

namespace tarnwick::test {

// An account service with scripted answers. Every call is recorded; the browser sign-in can be
// held until released, and a stop ends any wait with CancellationError.
class FakeAccountService final : public QObject, public TarnwickAccountServicing {
    Q_OBJECT

public:
    QCoro::Task<TarnwickAccountStatus> accountStatus(AppConfig config, std::stop_token token) override;
    QCoro::Task<QUrl> checkoutURL(AppConfig config, std::stop_token token) override;
    QCoro::Task<QUrl> billingPortalURL(AppConfig config, std::stop_token token) override;
    QCoro::Task<TarnwickLoginChallenge> createGoogleLoginChallenge(AppConfig config, std::stop_token token) override;
    QCoro::Task<void> waitForGoogleLogin(AppConfig config, QString challengeID, std::stop_token token) override;

    void releaseLogin();

    TarnwickAccountStatus status;
    std::exception_ptr statusFailure;
    TarnwickLoginChallenge challenge;
    QUrl checkout;
    std::exception_ptr loginFailure;
    bool holdLogin = false;

    // "accountStatus", "checkoutURL", ... with the challenge id for the wait, and "cancelled" when
    // a wait was stopped.
    QStringList calls;
    QList<AppConfig> configs;
    // Calls that have not ended yet.
    int running = 0;

Q_SIGNALS:
    void loginReleased();

private:
    void record(const QString& call, const AppConfig& config);
};

} // namespace tarnwick::test
