#pragma once

#include "platform/keychain/KeychainItemStoring.h"

#include <QString>

namespace tarnwick {

// The Keychain item as one secret item through qtkeychain: a Secret Service item, or a KWallet
// entry where qtkeychain answers through KWallet (a Plasma 5 session with its wallet daemon).
// qtkeychain's plain-text fall-back stays off: the data lives in the secret store or nowhere.
class QtKeychainItem final : public KeychainItemStoring {
public:
    QtKeychainItem(QString service, QString key);

    QCoro::Task<std::optional<QByteArray>> read() override;
    QCoro::Task<void> write(QByteArray data) override;
    QCoro::Task<void> remove() override;

private:
    QString m_service;
    QString m_key;
};

} // namespace tarnwick
