/*
 * Verifies Ed25519 signatures through libcrypto functions looked up at run time. The first check
 * with inputs of the right size opens the library and fills a table of function pointers, which
 * later checks share. Wrong sizes, a missing library or function, and a failed libcrypto call all
 * give the same answer as a bad signature: false.
 */
#include "app/update/Ed25519Signature.h"

#include <QLibrary>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <memory>
#include <optional>

namespace tarnwick {
namespace {

// The few libcrypto functions a check needs. The library is opened on the first check, not linked:
// most builds check no updates, and an idle application would carry all of libcrypto's pages.
struct Crypto {
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey;
    decltype(&EVP_PKEY_free) freeKey;
    decltype(&EVP_MD_CTX_new) newContext;
    decltype(&EVP_MD_CTX_free) freeContext;
    decltype(&EVP_DigestVerifyInit) verifyInit;
    decltype(&EVP_DigestVerify) verify;
};

// The target's declared type supplies the cast, so each pointer keeps the signature from the
// OpenSSL headers.
template <typename Function> bool resolve(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

std::optional<Crypto> openCrypto()
{
    // The major version of the headers is requested, since the pointer types come from them.
    // QLibrary's destructor does not unload, so the pointers stay valid after this function
    // returns.
    QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
    Crypto crypto {};
    if (!resolve(library, "EVP_PKEY_new_raw_public_key", crypto.newRawPublicKey)
        || !resolve(library, "EVP_PKEY_free", crypto.freeKey) || !resolve(library, "EVP_MD_CTX_new", crypto.newContext)
        || !resolve(library, "EVP_MD_CTX_free", crypto.freeContext)
        || !resolve(library, "EVP_DigestVerifyInit", crypto.verifyInit)
        || !resolve(library, "EVP_DigestVerify", crypto.verify))
        return std::nullopt;
    return crypto;
}

// Nothing when libcrypto cannot be opened: then no signature is valid.
const std::optional<Crypto>& crypto()
{
    // Tried once per process; a failure is remembered too and not retried.
    static const std::optional<Crypto> loaded = openCrypto();
    return loaded;
}

const unsigned char* bytes(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

} // namespace

bool isValidEd25519Signature(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature)
{
    // The sizes come first, so input of the wrong length never opens the library.
    if (publicKey.size() != ed25519PublicKeySize || signature.size() != ed25519SignatureSize || !crypto())
        return false;
    const Crypto& library = *crypto();
    const std::unique_ptr<EVP_PKEY, decltype(library.freeKey)> key(
        library.newRawPublicKey(EVP_PKEY_ED25519, nullptr, bytes(publicKey), static_cast<size_t>(publicKey.size())),
        library.freeKey);
    const std::unique_ptr<EVP_MD_CTX, decltype(library.freeContext)> context(library.newContext(), library.freeContext);
    // The digest argument stays null because Ed25519 does its own hashing, which is also why the
    // message is verified in one call.
    if (!key || !context || library.verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means valid: a mismatch gives 0 and other errors can be negative, which a plain truth
    // test would accept.
    return library.verify(context.get(), bytes(signature), static_cast<size_t>(signature.size()), bytes(message),
               static_cast<size_t>(message.size()))
        == 1;
}

} // namespace tarnwick
