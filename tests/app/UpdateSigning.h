#pragma once

#include <QByteArray>

namespace tarnwick::test {

// A throw-away Ed25519 key pair for signing test feeds.
class UpdateSigningKey {
public:
    UpdateSigningKey();
    ~UpdateSigningKey();
    UpdateSigningKey(const UpdateSigningKey&) = delete;
    UpdateSigningKey& operator=(const UpdateSigningKey&) = delete;

    QByteArray publicKey() const; // 32 raw bytes
    QByteArray sign(const QByteArray& message) const; // 64 raw bytes

private:
    void* m_key;
};

} // namespace tarnwick::test
