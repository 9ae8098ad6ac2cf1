#pragma once

#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

namespace tarnwick {

// What the update feed announces: the newest version and the page it is downloaded from. The
// feed is a JSON object {"version": "1.2.0", "download_page": "https://..."}, signed as a whole.
struct UpdateFeedEntry {
    QVersionNumber version;
    QString versionText;
    QUrl downloadPage;
};

// Nothing unless the bytes are such an object with a dotted numeric version and an https page.
std::optional<UpdateFeedEntry> parseUpdateFeed(QByteArrayView bytes);

// A version made only of dot-separated numbers, or nothing.
std::optional<QVersionNumber> dottedVersion(const QString& text);

} // namespace tarnwick
