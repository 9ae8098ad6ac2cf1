/*
 * Wraps an image's address in a link with a scheme of its own and unwraps it again; the scheme
 * alone marks such a link.
 */
#include "markdown/document/ImageLoadLink.h"

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {
const QString loadScheme = u"tarnwick-load-image"_s;
} // namespace

QUrl imageLoadLink(const QUrl& image)
{
    QUrl link;
    link.setScheme(loadScheme);
    // DecodedMode takes percent signs literally, so a `%20` in the image's address comes back as
    // `%20`, not as a space.
    link.setPath(QString::fromLatin1(image.toEncoded()), QUrl::DecodedMode);
    return link;
}

std::optional<QUrl> imageToLoad(const QUrl& link)
{
    if (link.scheme() != loadScheme)
        return std::nullopt;
    const QUrl image = QUrl::fromEncoded(link.path(QUrl::FullyDecoded).toLatin1(), QUrl::StrictMode);
    if (!image.isValid())
        return std::nullopt;
    return image;
}

bool isImageLoadLink(const QString& href)
{
    return QUrl(href).scheme().compare(loadScheme, Qt::CaseInsensitive) == 0;
}

} // namespace tarnwick
