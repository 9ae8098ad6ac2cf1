#pragma once

#include "backend/AuthState.h"
#include "backend/TarnwickAuthStore.h"
#include "platform/keychain/QtKeychainItem.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"

#include <QList>

#include <chrono>
#include <memory>

namespace tarnwick::test {

// The store's clock and sleeper under the test's control: sleeping records the duration and moves
// the clock on at once, by the duration or by the next scripted jump.
struct FakeTime {
    ReferenceDate now {800000000};
    QList<std::chrono::milliseconds> sleeps;
    QList<double> jumps;
    // Sleeping then also waits until the operation is stopped.
    bool sleepUntilStopped = false;
};

// A store over the real Secret Service (a service of its own) and the fake backend; `item` is the
// fake backend's item.
class AuthStoreFixture {
public:
    AuthStoreFixture();

    // A fresh store over the same items, as a later run of the application would make; with
    // `keychain`, that item stands for every item; with `network`, requests go through it.
    std::unique_ptr<TarnwickAuthStore> makeStore(
        std::shared_ptr<KeychainItemStoring> keychain = nullptr, QNetworkAccessManager* network = nullptr);
    AppConfig config(const QString& basePath = {}) const;

    void storeState(const AuthState& state);
    std::optional<AuthState> storedState();

    static QByteArray tokenAnswer(const QByteArray& accessToken, const QByteArray& refreshToken, qint64 expiresIn,
        const QByteArray& deviceFields = {});

    FakeBackend backend;
    QString service;
    QString account; // the fake backend's
    std::shared_ptr<QtKeychainItem> item;
    FakeTime time;
    std::unique_ptr<TarnwickAuthStore> store;
};

// The message of what `task` throws, or an empty text when it throws nothing.
template <typename T> QString failureText(QCoro::Task<T> task)
{
    return finishTask(std::move(task)).errorText();
}

} // namespace tarnwick::test
