#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <stop_token>
#include <variant>

class QNetworkAccessManager;

namespace tarnwick {

// Where updates are announced and the Ed25519 key (32 raw bytes) that signs the announcement.
struct UpdateSource {
    QUrl feedURL;
    QByteArray publicKey;
};

struct UpdateAvailable {
    QString version;
    QUrl downloadPage; // https
};
struct UpToDate { };
struct UpdateCheckFailed {
    QString reason;
};
using UpdateCheckResult = std::variant<UpdateAvailable, UpToDate, UpdateCheckFailed>;

// The detached signature of the feed: its address with ".sig" added to the path. It holds the
// Base64 text of the 64-byte signature of the feed's exact bytes.
QUrl updateSignatureURL(const QUrl& feedURL);

// Fetches the feed and its signature, verifies the signature and compares the announced version
// with `installedVersion`. Nothing is downloaded beyond those two small files. Failures are
// results; only a stop ends it with CancellationError.
QCoro::Task<UpdateCheckResult> checkForUpdates(
    QNetworkAccessManager* manager, UpdateSource source, QVersionNumber installedVersion, std::stop_token token);

} // namespace tarnwick
