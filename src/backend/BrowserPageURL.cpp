#include "backend/BrowserPageURL.h"

#include "backend/ServiceRules.h"

namespace tarnwick {

std::optional<QUrl> browserPageURL(const QString& text, const QUrl& backendBaseURL)
{
    return browserPageURL(QUrl(text, QUrl::StrictMode), backendBaseURL);
}

std::optional<QUrl> browserPageURL(const QUrl& url, const QUrl& backendBaseURL)
{
    if (!isSecureOrLocal(url))
        return std::nullopt;
    // A page on this computer is only as trustworthy as a backend on this computer.
    if (url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0
        && !isLoopbackHost(backendBaseURL.host()))
        return std::nullopt;
    return url;
}

} // namespace tarnwick
