/*
 * Turns a signed feed on a server into one of three results: an update, up to date, or a failure
 * with its reason. The feed is fetched first and its signature second, and the first failure ends
 * the check. The feed is parsed only after its bytes have passed verification, and only then is
 * its version compared with the installed one.
 */
#include "app/update/UpdateCheck.h"

#include "app/update/Ed25519Signature.h"
#include "app/update/UpdateFeed.h"
#include "backend/NetworkError.h"
#include "backend/ServiceExchange.h"
#include "backend/ServiceRules.h"

#include <QNetworkRequest>

namespace tarnwick {
namespace {

// The body of a successful answer, or the failure to report.
std::variant<QByteArray, UpdateCheckFailed> successfulBody(const ServiceAnswer& answer)
{
    // The status is optional and must be tested before it is read below.
    if (!answer.status)
        return UpdateCheckFailed {QStringLiteral("The update server's answer is not an HTTP response.")};
    if (!isSuccessStatus(*answer.status))
        return UpdateCheckFailed {QStringLiteral("The update server answered with status %1.").arg(*answer.status)};
    return answer.body;
}

// Only a NetworkError becomes a result here; the CancellationError of a stop passes through to the
// caller. `url` is taken by value so that it lives in the coroutine frame across the suspension.
QCoro::Task<std::variant<QByteArray, UpdateCheckFailed>> fetch(
    QNetworkAccessManager* manager, QUrl url, std::stop_token token)
{
    try {
        // Named, not built inside the co_await: see exchange().
        URLRequest request {QNetworkRequest(url), "GET", {}};
        const ServiceAnswer answer = co_await exchange(manager, std::move(request), std::move(token));
        co_return successfulBody(answer);
    } catch (const NetworkError& error) {
        co_return UpdateCheckFailed {
            QStringLiteral("The update server could not be reached: %1").arg(QString::fromUtf8(error.what()))};
    }
}

QByteArray decodedSignature(const QByteArray& text)
{
    // Trimming allows for a line break at the end of the signature file. Text that is not Base64
    // gives an empty array, whose size of 0 instead of 64 makes the verification fail.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

} // namespace

QUrl updateSignatureURL(const QUrl& feedURL)
{
    QUrl url = feedURL;
    // Only the path changes: "/feed.json" becomes "/feed.json.sig", and a query stays as it was.
    url.setPath(feedURL.path() + QStringLiteral(".sig"));
    return url;
}

QCoro::Task<UpdateCheckResult> checkForUpdates(
    QNetworkAccessManager* manager, UpdateSource source, QVersionNumber installedVersion, std::stop_token token)
{
    const auto feed = co_await fetch(manager, source.feedURL, token);
    if (const auto* failure = std::get_if<UpdateCheckFailed>(&feed))
        co_return *failure;
    const QUrl signatureURL = updateSignatureURL(source.feedURL);
    const auto signature = co_await fetch(manager, signatureURL, token);
    if (const auto* failure = std::get_if<UpdateCheckFailed>(&signature))
        co_return *failure;

    const QByteArray& feedBytes = std::get<QByteArray>(feed);
    // The bytes are verified as received; parsing and writing them out again could change spacing
    // or key order and break the signature.
    if (!isValidEd25519Signature(source.publicKey, feedBytes, decodedSignature(std::get<QByteArray>(signature))))
        co_return UpdateCheckFailed {QStringLiteral("The update information could not be verified.")};
    const std::optional<UpdateFeedEntry> entry = parseUpdateFeed(feedBytes);
    if (!entry)
        co_return UpdateCheckFailed {QStringLiteral("The update information is not in the expected format.")};
    // Trailing zero components name the same version: 0.1.0.0 is not newer than 0.1.0.
    if (QVersionNumber::compare(entry->version.normalized(), installedVersion.normalized()) > 0)
        co_return UpdateAvailable {entry->versionText, entry->downloadPage};
    // An announced version older than the installed one also ends here, so a feed that lags behind
    // offers no downgrade.
    co_return UpToDate {};
}

} // namespace tarnwick
