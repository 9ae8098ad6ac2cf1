/*
 * Runs one account task as a coroutine. Except for a plain refresh, a flow gets a page address
 * from the service and opens it through openPage(); sign-in then also waits for the login to
 * finish. The flows meet at the final status request, which an exception from an earlier step
 * skips.
 */
#include "app/settings/AccountFlow.h"

#include "backend/BrowserPageURL.h"
#include "backend/TarnwickAccountError.h"
#include "support/CancellationError.h"

namespace tarnwick {
namespace {

// The stop is checked again here because it may be requested while the service call is finishing;
// the browser then stays closed. A rejected address and a failed open give the same error.
void openPage(const OpenURL& openURL, const QUrl& url, const AppConfig& config, const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw CancellationError();
    const std::optional<QUrl> page = browserPageURL(url, config.tarnwickBaseURL);
    if (!page || !openURL(*page))
        throw TarnwickAccountError::missingURL();
}

} // namespace

// The configuration, callback and stop token are taken by value so that they live in the
// coroutine's frame across suspensions.
QCoro::Task<TarnwickAccountStatus> runAccountFlow(
    AccountFlow flow, TarnwickAccountServicing* service, AppConfig config, OpenURL openURL, std::stop_token stop)
{
    switch (flow) {
    case AccountFlow::refresh:
        break;
    case AccountFlow::signIn: {
        const TarnwickLoginChallenge challenge = co_await service->createGoogleLoginChallenge(config, stop);
        openPage(openURL, challenge.loginURL, config, stop);
        // The id ties the wait to the challenge whose page was just opened.
        co_await service->waitForGoogleLogin(config, challenge.id, stop);
        break;
    }
    case AccountFlow::checkout: {
        const QUrl checkout = co_await service->checkoutURL(config, stop);
        openPage(openURL, checkout, config, stop);
        // Nothing waits for the payment, so the status read below can predate it.
        break;
    }
    case AccountFlow::portal: {
        const QUrl portal = co_await service->billingPortalURL(config, stop);
        openPage(openURL, portal, config, stop);
        break;
    }
    }
    co_return co_await service->accountStatus(config, stop);
}

} // namespace tarnwick
