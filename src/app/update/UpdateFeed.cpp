/*
 * Reads the announced version and download page from the feed's JSON and rejects the whole feed if
 * either is unusable. JSON decoding errors become an empty result, so callers have one failure
 * case to handle.
 */
#include "app/update/UpdateFeed.h"

#include "support/StrictJSON.h"

#include <QRegularExpression>

namespace tarnwick {

// Takes one to four components of up to nine digits: "1.2.0" passes, "1.2-beta" and "1.2.3.4.5" do
// not. Nine digits reach 999999999 at most, which fits the int that QVersionNumber stores.
std::optional<QVersionNumber> dottedVersion(const QString& text)
{
    // Anchored at the very end: "$" alone would also match before a final line feed.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}(\\.[0-9]{1,9}){0,3}")));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QVersionNumber::fromString(text);
}

std::optional<UpdateFeedEntry> parseUpdateFeed(QByteArrayView bytes)
{
    try {
        const nlohmann::json feed = json::parse(bytes);
        const QString versionText = json::required<QString>(feed, "version");
        const QUrl page(json::required<QString>(feed, "download_page"), QUrl::StrictMode);
        const std::optional<QVersionNumber> version = dottedVersion(versionText);
        if (!version || !page.isValid() || page.scheme() != QStringLiteral("https") || page.host().isEmpty())
            return std::nullopt;
        return UpdateFeedEntry {*version, versionText, page};
    } catch (const json::DecodingError&) {
        return std::nullopt;
    }
}

} // namespace tarnwick
