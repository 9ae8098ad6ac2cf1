#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tarnwick {

// The link behind an image placeholder's "Load image": the document's own, never one an answer
// writes (the builder drops such a link target).
QUrl imageLoadLink(const QUrl& image);
// The image a placeholder's link asks for; nothing for any other link.
std::optional<QUrl> imageToLoad(const QUrl& link);
bool isImageLoadLink(const QString& href);

} // namespace tarnwick
