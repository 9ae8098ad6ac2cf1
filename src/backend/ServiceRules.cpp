/*
 * Derives request addresses from a base URL and tests whether an address is local or encrypted.
 * Paths are compared without their outer slashes, so "/v1" and "/v1/" give the same endpoint. The
 * URL functions change a copy, which keeps the host, port and query of its input.
 */
#include "backend/ServiceRules.h"

#include <QHostAddress>
#include <QStringList>

namespace tarnwick {

namespace {

QString trimmedOfSlashes(const QString& path)
{
    qsizetype begin = 0;
    qsizetype end = path.size();
    while (begin < end && path[begin] == u'/')
        ++begin;
    while (end > begin && path[end - 1] == u'/')
        --end;
    return path.mid(begin, end - begin);
}

QUrl appendingPathComponent(const QUrl& url, const QString& component)
{
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    QUrl result = url;
    result.setPath(path + component);
    return result;
}

// Drops the last path component when it is `component`, keeping the "/" before it.
QUrl deletingLastPathComponent(const QUrl& url, const QString& component)
{
    // Example: "/api/v1/" is trimmed to "api/v1", its last slash is at 3, and dropping "v1" leaves
    // "/api/". Without a slash lastIndexOf gives -1, so a lone "v1" leaves "/".
    const QString path = trimmedOfSlashes(url.path());
    const qsizetype slash = path.lastIndexOf(u'/');
    if (path.mid(slash + 1) != component)
        return url;
    QUrl result = url;
    result.setPath(u'/' + path.left(slash + 1));
    return result;
}

} // namespace

QUrl responsesEndpoint(const QUrl& baseURL)
{
    const QString path = trimmedOfSlashes(baseURL.path());
    if (path.endsWith(u"responses"))
        return baseURL;
    if (path.endsWith(u"v1"))
        return appendingPathComponent(baseURL, QStringLiteral("responses"));
    return appendingPathComponents(baseURL, QStringLiteral("v1/responses"));
}

QUrl serviceRoot(const QUrl& baseURL)
{
    // The inner call runs first: "/v1/responses" becomes "/v1/" and then "/".
    return deletingLastPathComponent(
        deletingLastPathComponent(baseURL, QStringLiteral("responses")), QStringLiteral("v1"));
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A name that is not a literal IP address gives a null QHostAddress, as no name lookup takes
    // place.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSecureOrLocal(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopbackHost(url.host()));
}

QUrl appendingPathComponents(const QUrl& url, const QString& path)
{
    QUrl result = url;
    for (const QString& component : path.split(u'/', Qt::SkipEmptyParts))
        result = appendingPathComponent(result, component);
    return result;
}

} // namespace tarnwick
