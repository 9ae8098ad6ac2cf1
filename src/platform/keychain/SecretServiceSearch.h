#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>

namespace tarnwick {

struct SecretServiceMatches {
    qsizetype unlocked = 0;
    qsizetype locked = 0;
};

// Asks the Secret Service on the session bus which items carry all of `attributes`, counting
// locked and unlocked matches apart. Throws KeychainError(notAvailable) when the service cannot
// be asked.
QCoro::Task<SecretServiceMatches> searchSecretService(QMap<QString, QString> attributes);

} // namespace tarnwick
