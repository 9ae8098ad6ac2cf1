/*
 * Decides whether this build checks for updates at all. The build's two texts are validated into
 * an update source, and a controller is made only when both pass, so callers must handle a null
 * pointer.
 */
#include "app/update/UpdateConfiguration.h"

#include "app/BuildConfiguration.h"
#include "app/update/AppUpdateController.h"
#include "app/update/Ed25519Signature.h"
#include "model/TrimmedNonEmpty.h"

namespace tarnwick {

std::optional<UpdateSource> configuredUpdateSource(const QString& feedURL, const QString& publicKeyBase64)
{
    const std::optional<QString> feedText = trimmedNonEmpty(feedURL);
    const std::optional<QString> keyText = trimmedNonEmpty(publicKeyBase64);
    if (!feedText || !keyText)
        return std::nullopt;
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl feed(*feedText, QUrl::StrictMode);
    if (!feed.isValid() || feed.scheme() != QStringLiteral("https") || feed.host().isEmpty())
        return std::nullopt;
    const auto key = QByteArray::fromBase64Encoding(keyText->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 32 bytes, which is 44 Base64 characters with padding. A key of another size would
    // make each later check fail its verification.
    if (!key || key.decoded.size() != ed25519PublicKeySize)
        return std::nullopt;
    return UpdateSource {feed, key.decoded};
}

std::unique_ptr<TarnwickUpdateControlling> makeDefaultUpdateController()
{
    std::optional<UpdateSource> source
        = configuredUpdateSource(BuildConfiguration::updateFeedURL(), BuildConfiguration::updatePublicKey());
    if (!source)
        return nullptr;
    return std::make_unique<AppUpdateController>(std::move(*source), BuildConfiguration::applicationVersion());
}

} // namespace tarnwick
