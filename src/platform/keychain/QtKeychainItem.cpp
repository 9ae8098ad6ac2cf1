#include "platform/keychain/QtKeychainItem.h"

#include "platform/keychain/KeychainError.h"
#include "platform/keychain/QtKeychainBackend.h"
#include "platform/keychain/SecretServiceSearch.h"
#include "support/DeleteLater.h"
#include "support/SignalWait.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace tarnwick {

using namespace Qt::StringLiterals;

namespace {

template <typename Job> using JobPointer = DeleteLaterPointer<Job>;

template <typename Job> JobPointer<Job> makeJob(const QString& service, const QString& key)
{
    JobPointer<Job> job(new Job(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Runs the job to its end and says which store answered it. Keychain work is never abandoned
// half-way: a write that was started is waited for.
QCoro::Task<QtKeychainBackend> run(QKeychain::Job* job)
{
    const QtKeychainBackend backend = qtkeychainBackend();
    job->start();
    SignalWait finished = waitForSignals(job, std::stop_token {}, {}, &QKeychain::Job::finished);
    co_await std::move(finished);
    co_return backend;
}

std::int32_t statusFor(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return 0;
    case QKeychain::EntryNotFound:
        return KeychainError::itemNotFound;
    case QKeychain::CouldNotDeleteEntry:
        return KeychainError::ioError;
    case QKeychain::AccessDeniedByUser:
        return KeychainError::userCanceled;
    case QKeychain::AccessDenied:
        return KeychainError::authFailed;
    case QKeychain::NotImplemented:
        return KeychainError::unimplemented;
    case QKeychain::NoBackendAvailable:
    case QKeychain::OtherError:
        break;
    }
    return KeychainError::notAvailable;
}

} // namespace

QtKeychainItem::QtKeychainItem(QString service, QString key) : m_service(std::move(service)), m_key(std::move(key))
{
}

QCoro::Task<std::optional<QByteArray>> QtKeychainItem::read()
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, m_key);
    const QtKeychainBackend backend = co_await run(job.get());
    if (job->error() == QKeychain::NoError)
        co_return job->binaryData();
    if (job->error() != QKeychain::EntryNotFound)
        throw KeychainError(statusFor(job->error()));
    // Through KWallet, qtkeychain 0.13 says "not found" only after the wallet was opened and had no
    // entry (a refused or failed open is an error of its own), so the answer is real.
    if (backend == QtKeychainBackend::kwallet)
        co_return std::nullopt;

    // Through libsecret 0.20.5, qtkeychain 0.13.2 says "Entry not found" for an item in a locked
    // collection too (measured against gnome-keyring 42.1); the Secret Service itself lists locked
    // matches apart. These are the attributes qtkeychain stores its items under.
    QMap<QString, QString> attributes;
    attributes.insert(u"server"_s, m_service);
    attributes.insert(u"user"_s, m_key);
    const SecretServiceMatches matches = co_await searchSecretService(std::move(attributes));
    if (matches.locked > 0 || matches.unlocked > 0)
        throw KeychainError(KeychainError::interactionNotAllowed);
    co_return std::nullopt;
}

QCoro::Task<void> QtKeychainItem::write(QByteArray data)
{
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_service, m_key);
    job->setBinaryData(data);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw KeychainError(statusFor(job->error()));
}

QCoro::Task<void> QtKeychainItem::remove()
{
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, m_key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw KeychainError(statusFor(job->error()));
}

} // namespace tarnwick
