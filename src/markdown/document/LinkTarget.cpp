/*
 * Decides what a link opens and shows that address as its tooltip. setLinkTarget() runs the target
 * through openedLinkURL(), so the tooltip shows the reduced mail link, while the anchor keeps the
 * href as written.
 */
#include "markdown/document/LinkTarget.h"

#include "markdown/document/ImageLoadLink.h"
#include "markdown/source/AssistantMarkdownView.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace tarnwick {

QUrl openedLinkURL(const QUrl& url)
{
    if (url.scheme().compare(u"mailto"_s, Qt::CaseInsensitive) != 0)
        return url;
    const QUrlQuery query(url);
    QUrlQuery kept;
    // The outer loop fixes the order and the break keeps the first of duplicates:
    // `cc=x&body=b&subject=s&subject=t` becomes `subject=s&body=b`.
    for (const QString& key : {u"subject"_s, u"body"_s}) {
        for (const auto& [name, value] : query.queryItems(QUrl::FullyEncoded)) {
            if (name.compare(key, Qt::CaseInsensitive) == 0) {
                kept.addQueryItem(key, value);
                break;
            }
        }
    }
    QUrl opened;
    opened.setScheme(u"mailto"_s);
    opened.setPath(url.path(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!kept.isEmpty())
        opened.setQuery(kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return opened;
}

void setLinkTarget(QTextCharFormat& format, const QString& href)
{
    // Returns before anything is set, so the format stays as it came.
    if (isImageLoadLink(href))
        return;
    format.setAnchorHref(href);
    const QUrl url(href);
    if (AssistantMarkdownView::canOpenMarkdownURL(url))
        format.setToolTip(openedLinkURL(url).toString());
}

} // namespace tarnwick
