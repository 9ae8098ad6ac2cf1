#pragma once

#include "backend/TarnwickAccountServicing.h"

#include <QByteArray>

class QNetworkAccessManager;

namespace tarnwick {

class TarnwickAuthStore;
struct URLRequest;

// Fetches the account status and the billing pages from the backend, and forwards the browser
// sign-in to the auth store. Holds no state: every call goes to the backend, after a token from
// the auth store. Nothing is retried; a 401 here is reported, not answered with a renewal.
class TarnwickAccountService final : public TarnwickAccountServicing {
public:
    // The one instance over the shared auth store, made on first use.
    static TarnwickAccountService& shared();

    TarnwickAccountService(TarnwickAuthStore& authStore, QNetworkAccessManager* network);

    QCoro::Task<TarnwickAccountStatus> accountStatus(AppConfig config, std::stop_token token) override;
    QCoro::Task<QUrl> checkoutURL(AppConfig config, std::stop_token token) override;
    QCoro::Task<QUrl> billingPortalURL(AppConfig config, std::stop_token token) override;
    QCoro::Task<TarnwickLoginChallenge> createGoogleLoginChallenge(AppConfig config, std::stop_token token) override;
    QCoro::Task<void> waitForGoogleLogin(AppConfig config, QString challengeID, std::stop_token token) override;

private:
    QCoro::Task<QUrl> billingURL(AppConfig config, QString endpointName, std::stop_token token);
    // Performs a request carrying `bearerToken` and returns the body of a successful answer.
    QCoro::Task<QByteArray> send(URLRequest request, QString bearerToken, std::stop_token token);

    TarnwickAuthStore& m_authStore;
    QNetworkAccessManager* m_network;
};

} // namespace tarnwick
