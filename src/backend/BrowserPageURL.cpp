#include "backend/BrowserPageURL.h"

#include <QHostAddress>

namespace tarnwick {

using namespace Qt::StringLiterals;

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

std::optional<QUrl> browserPageURL(const QString& text)
{
    return browserPageURL(QUrl(text, QUrl::StrictMode));
}

std::optional<QUrl> browserPageURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https"_s || (scheme == u"http"_s && isLoopbackHost(url.host())))
        return url;
    return std::nullopt;
}

} // namespace tarnwick
