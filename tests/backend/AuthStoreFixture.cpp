/*
 * Builds the surroundings for the store tests: a store wired to a keychain service of its own, a
 * fake backend and a clock that moves only when told to or when the store sleeps. The store
 * reaches the clock through callbacks that point into the fixture, so a store must not outlive the
 * fixture that made it. storeState and storedState go to the keychain item directly, which lets a
 * test prepare or inspect state without the store taking part.
 */
#include "AuthStoreFixture.h"

#include "backend/SharedNetworkAccessManager.h"
#include "platform/keychain/TestKeyring.h"
#include "support/CancellableWaits.h"
#include "support/RunTask.h"

namespace tarnwick::test {

using namespace Qt::StringLiterals;

namespace {

// A free function, so its arguments are copied into the coroutine frame; a coroutine lambda would
// lose its captures once the closure is destroyed.
QCoro::Task<void> fakeSleep(FakeTime* time, std::chrono::milliseconds duration, std::stop_token token)
{
    time->sleeps.append(duration);
    // A scripted jump is in seconds and replaces the duration instead of adding to it. Without
    // one, a sleep of 1500 ms moves the clock by 1.5.
    time->now.seconds
        += time->jumps.isEmpty() ? static_cast<double>(duration.count()) / 1000.0 : time->jumps.takeFirst();
    if (time->sleepUntilStopped)
        co_await sleepFor(std::chrono::hours(1), std::move(token));
}

} // namespace

// Members are initialised in the order of their declaration: the backend's address gives the
// account, the item needs service and account, and makeStore needs service and time, so the store
// must stay last.
AuthStoreFixture::AuthStoreFixture()
    : service(uniqueKeychainService()),
      account(TarnwickAuthStore::keychainAccount(backend.baseURL())),
      item(std::make_shared<QtKeychainItem>(service, account)),
      store(makeStore())
{
}

std::unique_ptr<TarnwickAuthStore> AuthStoreFixture::makeStore(
    std::shared_ptr<KeychainItemStoring> keychain, QNetworkAccessManager* network)
{
    FakeTime* fakeTime = &time;
    TarnwickAuthStore::KeychainItemFactory items;
    // The given item is returned whatever account is asked for, so roots are not kept apart in
    // such a store.
    if (keychain)
        items = [keychain](const QString&) { return keychain; };
    else
        items = [keychainService = service](const QString& itemAccount) {
            return std::make_shared<QtKeychainItem>(keychainService, itemAccount);
        };
    return std::make_unique<TarnwickAuthStore>(TarnwickAuthStore::Dependencies {
        std::move(items),
        network ? network : &sharedNetworkAccessManager(),
        [fakeTime] { return fakeTime->now; },
        [fakeTime](std::chrono::milliseconds duration, std::stop_token token) {
            return fakeSleep(fakeTime, duration, std::move(token));
        },
        u"1.2.3"_s,
    });
}

AppConfig AuthStoreFixture::config(const QString& basePath) const
{
    QUrl base = backend.baseURL();
    base.setPath(basePath);
    return AppConfig {base, QString()};
}

void AuthStoreFixture::storeState(const AuthState& state)
{
    runTask(item->write(state.toJSON()));
}

std::optional<AuthState> AuthStoreFixture::storedState()
{
    // An empty result means either that there is no item or that its content does not decode.
    const std::optional<QByteArray> data = runTask(item->read());
    return data ? AuthState::fromJSON(*data) : std::nullopt;
}

QByteArray AuthStoreFixture::tokenAnswer(
    const QByteArray& accessToken, const QByteArray& refreshToken, qint64 expiresIn, const QByteArray& deviceFields)
{
    // The device fields are inserted as they are, so they must be finished JSON members without a
    // leading comma. Nothing is escaped, so the values must not contain quotes.
    return "{\"access_token\":\"" + accessToken + "\",\"refresh_token\":\"" + refreshToken + "\",\"expires_in\":"
        + QByteArray::number(expiresIn) + (deviceFields.isEmpty() ? "" : "," + deviceFields) + "}";
}

} // namespace tarnwick::test
