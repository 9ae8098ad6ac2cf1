/*
 * Generates an Ed25519 key pair with OpenSSL's EVP functions and signs messages with it. The
 * constructor makes the key and the destructor frees it; in between, publicKey() and sign() only
 * read it. It is held as a void pointer, which keeps OpenSSL out of the header.
 */
#include "app/UpdateSigning.h"

#include <openssl/evp.h>

namespace tarnwick::test {
namespace {

EVP_PKEY* generatedKey()
{
    // A null pointer makes the key generation allocate a new key.
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_keygen(context, &key);
    EVP_PKEY_CTX_free(context);
    return key;
}

} // namespace

UpdateSigningKey::UpdateSigningKey() : m_key(generatedKey())
{
}

UpdateSigningKey::~UpdateSigningKey()
{
    EVP_PKEY_free(static_cast<EVP_PKEY*>(m_key));
}

QByteArray UpdateSigningKey::publicKey() const
{
    QByteArray bytes(32, '\0');
    size_t length = static_cast<size_t>(bytes.size());
    EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(m_key), reinterpret_cast<unsigned char*>(bytes.data()), &length);
    return bytes;
}

QByteArray UpdateSigningKey::sign(const QByteArray& message) const
{
    QByteArray signature(64, '\0');
    size_t length = static_cast<size_t>(signature.size());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // The digest stays null because Ed25519 does its own hashing and signs the whole message in
    // one call.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(m_key));
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
        reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()));
    EVP_MD_CTX_free(context);
    return signature;
}

} // namespace tarnwick::test
