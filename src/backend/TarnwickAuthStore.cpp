/*
 * Supplies bearer tokens for the backend and keeps the sign-in state of each service root in its
 * own keychain item. accessToken hands out the stored token while it is fresh, else tries a
 * renewal, else registers the device. Both kinds of request run through requestTokens and end in
 * commit, which saves an answer only if the item has not changed since. m_stateLock covers the
 * reads and writes of the item but is not held during an HTTP request, so states read earlier are
 * compared again before they are replaced.
 */
#include "backend/TarnwickAuthStore.h"

#include "backend/AuthPayloads.h"
#include "backend/BackendLog.h"
#include "backend/BrowserPageURL.h"
#include "backend/RefusedConfigurationError.h"
#include "backend/ServiceExchange.h"
#include "backend/ServiceRules.h"
#include "backend/SharedNetworkAccessManager.h"
#include "backend/TarnwickAuthError.h"
#include "platform/keychain/KeychainError.h"
#include "platform/keychain/QtKeychainItem.h"
#include "support/CancellableWaits.h"
#include "support/CancellationError.h"

#include <QCoreApplication>
#include <QNetworkRequest>

#include <utility>

namespace tarnwick {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A stored token is renewed this long before its stored expiry.
constexpr std::int64_t renewalMarginSeconds = 30;
// With 2 s between polls, the 600 s below allow about 300 polls, fewer as each answer takes time.
constexpr std::chrono::milliseconds loginPollInterval = 2s;
constexpr std::int64_t loginWaitSeconds = 600;

// The kind is tested too because a Keychain status is kept in the same field. Other HTTP failures,
// such as 500, are not rejections and lead to no fallback.
bool isRejection(const TarnwickAuthError& error)
{
    return error.kind() == TarnwickAuthError::Kind::requestFailed && error.status() == 401;
}

// What an answer about `state` must not echo into an error text.
QList<QString> secretsOf(const std::optional<AuthState>& state)
{
    if (!state)
        return {};
    return {state->accessToken, state->refreshToken, state->deviceSecret.value_or(QString())};
}

// An identifier "a/b" is encoded to "a%2Fb". StrictMode takes the path as already encoded, which
// is why the existing part is fetched fully encoded as well; the default mode would encode the "%"
// again and give "a%252Fb".
QUrl loginChallengeURL(const QUrl& baseURL, const QString& challengeID)
{
    QUrl url = appendingPathComponents(serviceRoot(baseURL), u"auth/login-challenge"_s);
    // The identifier is one path component whatever characters it holds.
    url.setPath(url.path(QUrl::FullyEncoded) + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(challengeID)),
        QUrl::StrictMode);
    return url;
}

int defaultPort(const QString& scheme)
{
    return scheme == u"https"_s ? 443 : 80;
}

// Turns a KeychainError into the store's own error type. The wait must stand inside the try block:
// returning the item's task instead would let its failure pass the handler. The shared pointer is
// taken by value, so the item lives until the read is over.
QCoro::Task<std::optional<QByteArray>> readItem(std::shared_ptr<KeychainItemStoring> item)
{
    try {
        co_return co_await item->read();
    } catch (const KeychainError& error) {
        throw TarnwickAuthError::keychain(error.status());
    }
}

// Translates failures as readItem does, so callers of the store see one error type for all item
// access.
QCoro::Task<void> writeItem(std::shared_ptr<KeychainItemStoring> item, QByteArray data)
{
    try {
        co_await item->write(std::move(data));
    } catch (const KeychainError& error) {
        throw TarnwickAuthError::keychain(error.status());
    }
}

QCoro::Task<void> removeItem(std::shared_ptr<KeychainItemStoring> item)
{
    try {
        co_await item->remove();
    } catch (const KeychainError& error) {
        throw TarnwickAuthError::keychain(error.status());
    }
}

} // namespace

const QString TarnwickAuthStore::keychainService = u"com.tarnwick.app.backend-auth"_s;

QString TarnwickAuthStore::keychainAccount(const QUrl& baseURL)
{
    QUrl root = serviceRoot(baseURL).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment
        | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    if (root.port() == defaultPort(root.scheme()))
        root.setPort(-1);
    // StripTrailingSlash keeps a lone "/", which names the same root as no path.
    if (root.path() == u"/"_s)
        root.setPath(QString());
    return root.toString(QUrl::FullyEncoded);
}

TarnwickAuthStore& TarnwickAuthStore::shared()
{
    static TarnwickAuthStore store(defaultDependencies());
    return store;
}

TarnwickAuthStore::Dependencies TarnwickAuthStore::defaultDependencies(const QString& service)
{
    // Read once, so the application version must be set before the store is built; a later change
    // does not reach the registration request.
    const QString version = QCoreApplication::applicationVersion();
    return {
        [service](const QString& account) { return std::make_shared<QtKeychainItem>(service, account); },
        &sharedNetworkAccessManager(),
        &ReferenceDate::now,
        &sleepFor,
        version.isEmpty() ? u"dev"_s : version,
    };
}

TarnwickAuthStore::TarnwickAuthStore(Dependencies dependencies) : m_dependencies(std::move(dependencies))
{
}

// Callers hold m_stateLock, as for saveState and removeState, so that no other task changes the
// item between a read and the write that depends on it.
QCoro::Task<std::optional<AuthState>> TarnwickAuthStore::loadState(QString account)
{
    const std::shared_ptr<KeychainItemStoring> item = m_dependencies.keychainItem(account);
    const std::optional<QByteArray> data = co_await readItem(item);
    if (!data)
        co_return std::nullopt;
    // An undecodable item counts as nothing stored; the next saved state overwrites it.
    std::optional<AuthState> state = AuthState::fromJSON(*data);
    // The exchange sets the flag and yields its old value, so the warning appears once per store;
    // it is reached only when decoding failed.
    if (!state && !std::exchange(m_undecodableItemReported, true))
        qCWarning(backendLog) << "The stored sign-in could not be decoded; a new sign-in will replace it.";
    co_return state;
}

QCoro::Task<void> TarnwickAuthStore::saveState(QString account, AuthState state)
{
    const std::shared_ptr<KeychainItemStoring> item = m_dependencies.keychainItem(account);
    QByteArray data = state.toJSON();
    co_await writeItem(item, std::move(data));
}

QCoro::Task<void> TarnwickAuthStore::removeState(QString account)
{
    const std::shared_ptr<KeychainItemStoring> item = m_dependencies.keychainItem(account);
    co_await removeItem(item);
}

QCoro::Task<QString> TarnwickAuthStore::accessToken(AppConfig config, std::stop_token token)
{
    // Before any token is handed out, the development token included: it would travel in clear.
    requireUsableBackend(config);
    if (!config.developmentAccessToken.isEmpty())
        co_return config.developmentAccessToken;

    // The lock covers just this read. Other tasks may change the item during the requests below,
    // which commit allows for.
    const QString account = keychainAccount(config.tarnwickBaseURL);
    std::optional<AuthState> stored;
    {
        AsyncMutex::Acquire acquire = m_stateLock.lock(token);
        const AsyncMutex::Guard guard = co_await std::move(acquire);
        stored = co_await loadState(account);
    }
    const ReferenceDate now = m_dependencies.now();
    // With an expiry at 12:00:00 the token is handed out until just before 11:59:30; from then on
    // it is renewed. A token cleared by renewedAccessToken fails the first test however late its
    // expiry.
    if (stored && !stored->accessToken.isEmpty() && stored->expiresAt > now.addingSeconds(renewalMarginSeconds))
        co_return stored->accessToken;

    if (stored && !stored->refreshToken.isEmpty()) {
        try {
            // Awaited inside the try block so that a 401 is caught here. A network failure is
            // another type and goes straight to the caller, with the stored state left as it is.
            co_return (co_await refresh(config, *stored, token)).accessToken;
        } catch (const TarnwickAuthError& error) {
            // A rejected renewal falls back to registering the device again.
            if (!isRejection(error))
                throw;
        }
    }
    // Takes no state along: anonymousToken reads the item afresh, since it may have changed during
    // the renewal.
    co_return co_await anonymousToken(std::move(config), std::move(token));
}

QCoro::Task<QString> TarnwickAuthStore::renewedAccessToken(AppConfig config, QString rejected, std::stop_token token)
{
    requireUsableBackend(config);
    // Returned even when it is the rejected one, as a development token is not stored and has no
    // renewal here.
    if (!config.developmentAccessToken.isEmpty())
        co_return config.developmentAccessToken;
    const QString account = keychainAccount(config.tarnwickBaseURL);
    {
        AsyncMutex::Acquire acquire = m_stateLock.lock(token);
        const AsyncMutex::Guard guard = co_await std::move(acquire);
        std::optional<AuthState> stored = co_await loadState(account);
        // A token renewed meanwhile by another request is kept.
        if (stored && !stored->accessToken.isEmpty() && stored->accessToken == rejected) {
            // Only the access token is cleared. The refresh token and the device stay, so
            // accessToken below skips the stored token and tries a renewal first. The guard is
            // released before that call, which takes the same lock.
            stored->accessToken.clear();
            co_await saveState(account, *stored);
        }
    }
    co_return co_await accessToken(std::move(config), std::move(token));
}

QCoro::Task<AuthState> TarnwickAuthStore::refresh(AppConfig config, AuthState state, std::stop_token token)
{
    QString path = u"auth/refresh"_s;
    // The body must be built before `state` is moved away in the next step. The moved state
    // becomes the base that commit compares with the item.
    QByteArray body = refreshRequestBody(state.refreshToken);
    std::optional<AuthState> base = std::move(state);
    co_return co_await requestTokens(
        std::move(config), std::move(path), std::move(body), std::move(base), std::move(token));
}

QCoro::Task<QString> TarnwickAuthStore::anonymousToken(AppConfig config, std::stop_token token)
{
    const QString account = keychainAccount(config.tarnwickBaseURL);
    std::optional<AuthState> stored;
    {
        AsyncMutex::Acquire acquire = m_stateLock.lock(token);
        const AsyncMutex::Guard guard = co_await std::move(acquire);
        stored = co_await loadState(account);
    }
    try {
        // Passes copies, because `stored` is compared again below and the second attempt needs
        // `config` and `token`.
        co_return (co_await anonymous(config, stored, token)).accessToken;
    } catch (const TarnwickAuthError& error) {
        // Only a 401 for a state with both device identifier and secret leads to a new
        // registration. Without them there is no known device to forget, so the error goes to the
        // caller.
        if (!isRejection(error) || !stored || !stored->deviceID || !stored->deviceSecret)
            throw;
    }

    // The backend no longer knows this device: forget it and register a new one, unless the item
    // changed while the registration was under way.
    {
        AsyncMutex::Acquire acquire = m_stateLock.lock(token);
        const AsyncMutex::Guard guard = co_await std::move(acquire);
        const std::optional<AuthState> current = co_await loadState(account);
        // Another task has saved a different state meanwhile; its token is used and no second
        // device is registered.
        if (current && current != stored)
            co_return current->accessToken;
        // A rejected state left in place would make the new registration's answer go unsaved.
        if (current)
            co_await removeState(account);
    }
    // Without a state the request names no device, and commit expects to find no item. If another
    // task has stored one by then, commit returns that state instead.
    std::optional<AuthState> noState;
    const AuthState registered = co_await anonymous(std::move(config), std::move(noState), std::move(token));
    co_return registered.accessToken;
}

QCoro::Task<AuthState> TarnwickAuthStore::anonymous(
    AppConfig config, std::optional<AuthState> state, std::stop_token token)
{
    // Both values are copied out before `state` is moved into requestTokens, where it serves as
    // the base for commit.
    const std::optional<QString> deviceID = state ? state->deviceID : std::nullopt;
    const std::optional<QString> deviceSecret = state ? state->deviceSecret : std::nullopt;
    QString path = u"auth/anonymous"_s;
    QByteArray body = anonymousRequestBody(deviceID, deviceSecret, m_dependencies.appVersion);
    co_return co_await requestTokens(
        std::move(config), std::move(path), std::move(body), std::move(state), std::move(token));
}

QCoro::Task<AuthState> TarnwickAuthStore::requestTokens(
    AppConfig config, QString path, QByteArray body, std::optional<AuthState> state, std::stop_token token)
{
    // The account and the secrets are taken before the moves below empty `config` and, later,
    // `state`. These requests carry no Authorization header; what identifies the caller is in the
    // body.
    QString account = keychainAccount(config.tarnwickBaseURL);
    std::optional<QString> noBearer;
    QList<QString> secrets = secretsOf(state);
    const QByteArray answer = co_await postJSON(
        std::move(config), std::move(path), std::move(body), std::move(noBearer), std::move(secrets), std::move(token));
    // An answer that fails to decode throws here, before commit, and so leaves the stored item
    // untouched.
    TokenPayload payload = TokenPayload::fromJSON(answer);
    co_return co_await commit(std::move(account), std::move(state), std::move(payload));
}

// Saves by comparison. If the item still equals the base A, the answer B is merged, saved and
// returned. If another task has stored C, then C stays and is returned, and B is dropped. If the
// item is gone, B is returned but not saved, so a removed sign-in does not come back.
QCoro::Task<AuthState> TarnwickAuthStore::commit(QString account, std::optional<AuthState> base, TokenPayload answer)
{
    // Takes no stop: the backend may already have retired the tokens this answer replaces.
    AsyncMutex::Acquire acquire = m_stateLock.lock();
    const AsyncMutex::Guard guard = co_await std::move(acquire);
    const std::optional<AuthState> current = co_await loadState(account);
    const AuthState merged = mergedState(base.value_or(AuthState::empty()), answer, m_dependencies.now());
    if (current == base) {
        co_await saveState(account, merged);
        co_return merged;
    }
    co_return current.value_or(merged);
}

QCoro::Task<TarnwickLoginChallenge> TarnwickAuthStore::createGoogleLoginChallenge(
    AppConfig config, std::stop_token token)
{
    // accessToken also checks the backend address and, with nothing stored, registers the device
    // first, so the challenge is always requested with a bearer token.
    const QString bearer = co_await accessToken(config, token);
    QList<QString> secrets {bearer};
    // Copied before `config` is moved, since the page address in the answer is checked against it.
    const QUrl baseURL = config.tarnwickBaseURL;
    QString path = u"auth/login-challenge"_s;
    QByteArray body = QByteArrayLiteral("{}");
    std::optional<QString> bearerToken = bearer;
    const QByteArray answer = co_await postJSON(std::move(config), std::move(path), std::move(body),
        std::move(bearerToken), std::move(secrets), std::move(token));
    const LoginChallengePayload payload = LoginChallengePayload::fromJSON(answer);
    const std::optional<QUrl> loginURL = browserPageURL(payload.loginURL, baseURL);
    if (!loginURL)
        throw TarnwickAuthError::invalidResponse();
    co_return TarnwickLoginChallenge {payload.challengeID, *loginURL};
}

QCoro::Task<void> TarnwickAuthStore::waitForGoogleLogin(AppConfig config, QString challengeID, std::stop_token token)
{
    // Needed here because this method does not pass through accessToken, which makes the same
    // check.
    requireUsableBackend(config);
    // Fixed once, so slow answers do not lengthen the wait. It is tested before each poll: one
    // begun at 599 s may still complete the sign-in, while at 600 s the loop ends.
    const ReferenceDate deadline = m_dependencies.now().addingSeconds(loginWaitSeconds);
    const QUrl pollURL = loginChallengeURL(config.tarnwickBaseURL, challengeID);
    const QString account = keychainAccount(config.tarnwickBaseURL);
    for (;;) {
        if (!(m_dependencies.now() < deadline))
            throw TarnwickAuthError::loginExpired();
        throwIfStopped(token);

        URLRequest poll {QNetworkRequest(pollURL), "GET", {}};
        QList<QString> noSecrets;
        // A failed poll is not repeated: its exception leaves the loop and ends the wait.
        const QByteArray answer = co_await send(std::move(poll), std::move(noSecrets), token);
        const LoginPollPayload payload = LoginPollPayload::fromJSON(answer);
        // Tokens are looked for before the status, so an answer that carries them is saved
        // whatever its status says.
        if (payload.tokens) {
            // The sign-in is complete at the backend: it is saved even when stopped now.
            AsyncMutex::Acquire acquire = m_stateLock.lock();
            const AsyncMutex::Guard guard = co_await std::move(acquire);
            const std::optional<AuthState> current = co_await loadState(account);
            // Unlike commit, this merges into whatever is stored now and saves without comparing,
            // so the completed sign-in wins. A renewal still under way then finds the item changed
            // and keeps this state.
            const AuthState merged
                = mergedState(current.value_or(AuthState::empty()), *payload.tokens, m_dependencies.now());
            co_await saveState(account, merged);
            co_return;
        }
        if (payload.status == u"expired"_s)
            throw TarnwickAuthError::loginExpired();
        // Any status but "expired" means another round. The stop token goes along so that a stop
        // need not wait for the pause to end.
        co_await m_dependencies.sleep(loginPollInterval, token);
    }
}

QCoro::Task<QByteArray> TarnwickAuthStore::postJSON(AppConfig config, QString path, QByteArray body,
    std::optional<QString> bearerToken, QList<QString> secrets, std::stop_token token)
{
    // The backend address is not checked again here; the callers have passed through accessToken,
    // which does so before any request.
    QNetworkRequest request(appendingPathComponents(serviceRoot(config.tarnwickBaseURL), path));
    request.setRawHeader("Content-Type", "application/json");
    if (bearerToken)
        request.setRawHeader("Authorization", "Bearer " + bearerToken->toUtf8());
    URLRequest post {request, "POST", std::move(body)};
    co_return co_await send(std::move(post), std::move(secrets), std::move(token));
}

// Here a 401 becomes the requestFailed error that isRejection looks for. Network failures and
// stops pass through from exchange unchanged.
QCoro::Task<QByteArray> TarnwickAuthStore::send(URLRequest request, QList<QString> secrets, std::stop_token token)
{
    const ServiceAnswer answer = co_await exchange(m_dependencies.network, std::move(request), std::move(token));
    co_return successfulBody<TarnwickAuthError>(answer, secrets);
}

} // namespace tarnwick
