/*
 * Each backend request takes the same path: a token from the auth store, a request below the
 * service root that carries it, then send, which yields the body for decoding. Checkout and portal
 * differ only in the last path component, so both run through billingURL. The sign-in calls go to
 * the auth store unchanged. A failure at any step reaches the caller as an exception.
 */
#include "backend/TarnwickAccountService.h"

#include "backend/BrowserPageURL.h"
#include "backend/ServiceExchange.h"
#include "backend/ServiceRules.h"
#include "backend/SharedNetworkAccessManager.h"
#include "backend/TarnwickAccountError.h"
#include "backend/TarnwickAuthStore.h"
#include "support/StrictJSON.h"

#include <QNetworkRequest>

namespace tarnwick {

using namespace Qt::StringLiterals;

namespace {

QNetworkRequest authorizedRequest(const AppConfig& config, const QString& path, const QString& bearerToken)
{
    // Starting from the service root makes base URLs ending in "/v1" and "/v1/responses" lead to
    // the same address, such as "/me".
    QNetworkRequest request(appendingPathComponents(serviceRoot(config.tarnwickBaseURL), path));
    request.setRawHeader("Authorization", "Bearer " + bearerToken.toUtf8());
    return request;
}

} // namespace

TarnwickAccountService& TarnwickAccountService::shared()
{
    static TarnwickAccountService service(TarnwickAuthStore::shared(), &sharedNetworkAccessManager());
    return service;
}

TarnwickAccountService::TarnwickAccountService(TarnwickAuthStore& authStore, QNetworkAccessManager* network)
    : m_authStore(authStore),
      m_network(network)
{
}

QCoro::Task<TarnwickAccountStatus> TarnwickAccountService::accountStatus(AppConfig config, std::stop_token token)
{
    // Passes copies, because `config` and `token` are both needed again after the wait.
    const QString bearer = co_await m_authStore.accessToken(config, token);
    URLRequest request {authorizedRequest(config, u"me"_s, bearer), "GET", {}};
    const QByteArray answer = co_await send(std::move(request), bearer, std::move(token));
    co_return TarnwickAccountStatus::fromJSON(json::parse(answer));
}

QCoro::Task<QUrl> TarnwickAccountService::checkoutURL(AppConfig config, std::stop_token token)
{
    // Not a coroutine itself: the arguments move into the parameters of billingURL, which own them
    // while its task is suspended.
    return billingURL(std::move(config), u"checkout"_s, std::move(token));
}

QCoro::Task<QUrl> TarnwickAccountService::billingPortalURL(AppConfig config, std::stop_token token)
{
    return billingURL(std::move(config), u"portal"_s, std::move(token));
}

QCoro::Task<TarnwickLoginChallenge> TarnwickAccountService::createGoogleLoginChallenge(
    AppConfig config, std::stop_token token)
{
    return m_authStore.createGoogleLoginChallenge(std::move(config), std::move(token));
}

QCoro::Task<void> TarnwickAccountService::waitForGoogleLogin(
    AppConfig config, QString challengeID, std::stop_token token)
{
    return m_authStore.waitForGoogleLogin(std::move(config), std::move(challengeID), std::move(token));
}

QCoro::Task<QUrl> TarnwickAccountService::billingURL(AppConfig config, QString endpointName, std::stop_token token)
{
    const QString bearer = co_await m_authStore.accessToken(config, token);
    URLRequest request {authorizedRequest(config, u"billing/"_s + endpointName, bearer), "POST", {}};
    const QByteArray answer = co_await send(std::move(request), bearer, std::move(token));
    // A missing "url" already fails in the decoding; missingURL below is for a text that
    // browserPageURL turns down.
    const QString url = json::required<QString>(json::parse(answer), "url");
    const std::optional<QUrl> page = browserPageURL(url, config.tarnwickBaseURL);
    if (!page)
        throw TarnwickAccountError::missingURL();
    co_return *page;
}

QCoro::Task<QByteArray> TarnwickAccountService::send(URLRequest request, QString bearerToken, std::stop_token token)
{
    const ServiceAnswer answer = co_await exchange(m_network, std::move(request), std::move(token));
    // The bearer token counts as a secret here, so a failed answer that echoes it does not carry
    // it into the error text.
    co_return successfulBody<TarnwickAccountError>(answer, {bearerToken});
}

} // namespace tarnwick
