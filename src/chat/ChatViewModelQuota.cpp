// The quota card's action: sign in, open the checkout page or report the plan.

#include "chat/ChatViewModel.h"

#include "backend/BrowserPageURL.h"
#include "backend/TarnwickAccountAction.h"
#include "backend/TarnwickAccountError.h"
#include "backend/TarnwickAccountServicing.h"
#include "chat/QuotaActionErrorText.h"
#include "chat/QuotaActionFlowError.h"
#include "support/CancellationError.h"

namespace tarnwick {

namespace {

// The quota task holds the view model weakly: once it is gone the flow ends quietly. Never call
// this inside an awaited expression: the strong reference would live across the suspension.
std::shared_ptr<ChatViewModel> lockOrCancel(const std::weak_ptr<ChatViewModel>& weakSelf)
{
    auto self = weakSelf.lock();
    if (!self)
        throw CancellationError();
    return self;
}

// Hands a page from the account service to the browser; only https pages go, or loopback http ones
// of a loopback backend.
void openBrowserPage(const ChatViewModel::OpenURL& openURL, const QUrl& url, const AppConfig& config)
{
    const std::optional<QUrl> page = browserPageURL(url, config.tarnwickBaseURL);
    if (!page || !openURL(*page))
        throw TarnwickAccountError::missingURL();
}

} // namespace

void ChatViewModel::startQuotaAction()
{
    if (m_state->quotaActionStatus.kind() == QuotaActionStatus::Case::opening)
        return;
    const QuotaExceededAction action
        = m_state->quotaExceededNotice ? m_state->quotaExceededNotice->action() : QuotaExceededAction::upgrade;
    // The task exists before the status is published, so that a change callback can cancel it like any other.
    const std::stop_token stop = m_quotaActionTask.restart();
    const qint64 generation = m_quotaActionTask.generation();
    m_state.assign(&ChatViewState::quotaActionStatus, QuotaActionStatus::opening());
    if (m_quotaActionTask.isCurrent(generation))
        runQuotaAction(weak_from_this(), action, generation, stop);
}

QCoro::Task<void> ChatViewModel::runQuotaAction(
    std::weak_ptr<ChatViewModel> weakSelf, QuotaExceededAction action, qint64 generation, std::stop_token stop)
{
    std::exception_ptr failure;
    try {
        const QString text = co_await openQuotaActionFlow(weakSelf, stop);
        const auto self = weakSelf.lock();
        if (self && self->m_quotaActionTask.isCurrent(generation)) {
            self->m_quotaActionTask.finish();
            self->m_state.assign(&ChatViewState::quotaActionStatus, QuotaActionStatus::completed(text));
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    const auto self = weakSelf.lock();
    if (!self || !self->m_quotaActionTask.isCurrent(generation))
        co_return;
    self->m_quotaActionTask.finish();
    if (!isCancellationError(failure))
        self->m_state.assign(
            &ChatViewState::quotaActionStatus, QuotaActionStatus::failed(userFacingQuotaActionError(failure, action)));
}

QCoro::Task<QString> ChatViewModel::openQuotaActionFlow(std::weak_ptr<ChatViewModel> weakSelf, std::stop_token stop)
{
    // Process-wide: outlives the view model. Each call reads the view model's configuration anew.
    TarnwickAccountServicing& accountService = lockOrCancel(weakSelf)->m_accountService;
    AppConfig config = lockOrCancel(weakSelf)->m_config;
    const TarnwickAccountStatus status = co_await accountService.accountStatus(config, stop);

    switch (accountAction(status)) {
    case TarnwickAccountAction::signIn: {
        config = lockOrCancel(weakSelf)->m_config;
        const TarnwickLoginChallenge challenge = co_await accountService.createGoogleLoginChallenge(config, stop);
        openBrowserPage(lockOrCancel(weakSelf)->m_openURL, challenge.loginURL, config);
        config = lockOrCancel(weakSelf)->m_config;
        co_await accountService.waitForGoogleLogin(config, challenge.id, stop);
        co_return QStringLiteral("Signed in. Try sending your message again.");
    }
    case TarnwickAccountAction::upgrade: {
        if (!status.stripeEnabled)
            throw QuotaActionFlowError();
        config = lockOrCancel(weakSelf)->m_config;
        const QUrl checkout = co_await accountService.checkoutURL(config, stop);
        openBrowserPage(lockOrCancel(weakSelf)->m_openURL, checkout, config);
        co_return QStringLiteral("Checkout opened in your browser.");
    }
    case TarnwickAccountAction::manage:
        co_return QStringLiteral("Your Pro plan is active.");
    case TarnwickAccountAction::none:
        break;
    }
    co_return status.quota.tier == u"pro" ? QStringLiteral("Your Pro plan is active.")
                                          : QStringLiteral("Your plan is current.");
}

} // namespace tarnwick
