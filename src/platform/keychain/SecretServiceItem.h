#pragma once

#include "platform/keychain/KeychainItemStoring.h"

#include <QString>

namespace tarnwick {

// The Keychain item as one Secret Service item, through qtkeychain. qtkeychain's plain-text
// fall-back stays off: the data lives in the Secret Service or nowhere.
class SecretServiceItem final : public KeychainItemStoring {
public:
    SecretServiceItem(QString service, QString key);

    QCoro::Task<std::optional<QByteArray>> read() override;
    QCoro::Task<void> write(QByteArray data) override;
    QCoro::Task<void> remove() override;

private:
    QString m_service;
    QString m_key;
};

} // namespace tarnwick
