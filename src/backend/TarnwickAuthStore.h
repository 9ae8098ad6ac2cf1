#pragma once

#include "backend/AsyncMutex.h"
#include "backend/AuthState.h"
#include "backend/TarnwickLoginChallenge.h"
#include "model/AppConfig.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;

namespace tarnwick {

class KeychainItemStoring;
struct TokenPayload;
struct URLRequest;

// The single holder of backend credentials: an anonymous device identity, an access token with its
// expiry and a refresh token, kept in the Keychain and nowhere else (no copy in memory).
//
// Credentials belong to the service root that issued them: each root has a Keychain item of its
// own, so tokens and device secrets are only ever sent back to that root, and a root seen for the
// first time registers afresh. The one item of earlier versions does not say which root issued it,
// so no root may have it: it is never read, and stays where it is.
//
// Operations are coroutines on the main thread and behave like an actor: a sequence that reads the
// item and writes it back holds the store's lock, so no two such sequences interleave, while an
// operation waiting on the network lets others run. A token answer is saved only when the item
// still holds the state the request started from; otherwise what is stored meanwhile (say, a
// browser sign-in) wins and is used.
//
// Only a confirmed absence of the item counts as "nothing stored"; every other Keychain failure
// ends the operation with TarnwickAuthError::keychain and never leads to a registration that
// would overwrite the stored sign-in. No token or secret ever appears in an error text.
//
// A stop ends a wait for the lock at once with CancellationError; an answer that has arrived is
// still saved, and a Keychain call under way is not interrupted.
class TarnwickAuthStore final {
public:
    using Clock = std::function<ReferenceDate()>;
    using Sleeper = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

    // The Keychain item of one account of the store's service.
    using KeychainItemFactory = std::function<std::shared_ptr<KeychainItemStoring>(const QString& account)>;

    struct Dependencies {
        KeychainItemFactory keychainItem;
        QNetworkAccessManager* network = nullptr;
        Clock now;
        Sleeper sleep;
        QString appVersion; // sent with every registration
    };

    // The Keychain items' service.
    static const QString keychainService;
    // The account of the item of the service root of `baseURL`: the root's address, without user
    // information, query, fragment, default port or trailing "/".
    static QString keychainAccount(const QUrl& baseURL);

    // The one instance, made on first use; making it touches neither the Keychain nor the network.
    static TarnwickAuthStore& shared();
    // The Secret Service items of `service`, the shared network access manager, the system clock,
    // a timer, and the application's version or "dev".
    static Dependencies defaultDependencies(const QString& service = keychainService);

    explicit TarnwickAuthStore(Dependencies dependencies);
    TarnwickAuthStore(const TarnwickAuthStore&) = delete;
    TarnwickAuthStore& operator=(const TarnwickAuthStore&) = delete;

    // The bearer token for the next backend request: the development token when configured, else
    // the stored token while it is valid for more than 30 s, else a renewal, else a registration.
    QCoro::Task<QString> accessToken(AppConfig config, std::stop_token token = {});
    // The bearer token after the backend refused `rejected`: the stored access token is dropped while
    // it is still that one, then renewed the way accessToken() renews an expired one.
    QCoro::Task<QString> renewedAccessToken(AppConfig config, QString rejected, std::stop_token token = {});

    // Asks the backend for a browser sign-in challenge for the current device.
    QCoro::Task<TarnwickLoginChallenge> createGoogleLoginChallenge(AppConfig config, std::stop_token token = {});

    // Polls the challenge at once and 2 s after each answer until it yields tokens, which are then
    // stored, until it is declared expired, or until 600 s after the wait began.
    QCoro::Task<void> waitForGoogleLogin(AppConfig config, QString challengeID, std::stop_token token = {});

private:
    // Each takes the account of the root whose state it handles.
    QCoro::Task<std::optional<AuthState>> loadState(QString account);
    QCoro::Task<void> saveState(QString account, AuthState state);
    QCoro::Task<void> removeState(QString account);

    QCoro::Task<AuthState> refresh(AppConfig config, AuthState state, std::stop_token token);
    QCoro::Task<QString> anonymousToken(AppConfig config, std::stop_token token);
    QCoro::Task<AuthState> anonymous(AppConfig config, std::optional<AuthState> state, std::stop_token token);
    // Posts an unauthenticated token request made from `state` and commits its answer onto it.
    QCoro::Task<AuthState> requestTokens(
        AppConfig config, QString path, QByteArray body, std::optional<AuthState> state, std::stop_token token);
    // Saves the answer merged into `base` when the item still holds `base`; otherwise returns what
    // is stored (or, when nothing is, the merged state unsaved).
    QCoro::Task<AuthState> commit(QString account, std::optional<AuthState> base, TokenPayload answer);

    // One JSON POST to the service root plus `path`; `secrets` are kept out of any error text.
    QCoro::Task<QByteArray> postJSON(AppConfig config, QString path, QByteArray body,
        std::optional<QString> bearerToken, QList<QString> secrets, std::stop_token token);
    // Performs a request and returns the body of a successful answer.
    QCoro::Task<QByteArray> send(URLRequest request, QList<QString> secrets, std::stop_token token);

    Dependencies m_dependencies;
    AsyncMutex m_stateLock;
    // An undecodable item is read several times before it is replaced: one warning is enough.
    bool m_undecodableItemReported = false;
};

} // namespace tarnwick
