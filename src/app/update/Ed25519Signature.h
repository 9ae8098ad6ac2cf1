#pragma once

#include <QByteArrayView>

namespace tarnwick {

constexpr qsizetype ed25519PublicKeySize = 32;
constexpr qsizetype ed25519SignatureSize = 64;

// Whether `signature` is a valid Ed25519 signature of `message` by the raw `publicKey`. Keys and
// signatures of the wrong size are not valid.
bool isValidEd25519Signature(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);

} // namespace tarnwick
