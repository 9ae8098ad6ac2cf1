/*
 * Fetches images over HTTP and keeps the outcome under the URL first asked for. lookup() answers
 * at once from the stored results and, for a new URL, starts a chain: resolve the host, put its
 * addresses to the policy, send the request, then examine the reply. A redirect goes back to the
 * start of that chain, so its target passes the same checks. Each chain ends in settle(), whose
 * signal names no URL, so listeners call lookup() again to see what changed.
 */
#include "conversation/markdown/AnswerImageLoader.h"

#include <QHostInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// Five redirects mean up to six requests; a further redirect is treated as a failure.
constexpr int maximumRedirects = 5;
// Set per request, so the time starts afresh after a redirect.
constexpr int transferTimeoutMs = 30'000;

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Applied to redirect targets as well, so a web address cannot lead to a file: or data: URL.
    // The host must be present because it is what gets resolved.
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

} // namespace

bool isPublicImageAddress(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    const QHostAddress plain = mapped ? QHostAddress(ipv4) : address;
    if (plain.isNull() || plain.isLoopback() || plain.isLinkLocal() || plain.isSiteLocal()
        || plain.isUniqueLocalUnicast() || plain.isMulticast() || plain.isBroadcast()
        || plain == QHostAddress(QHostAddress::AnyIPv4) || plain == QHostAddress(QHostAddress::AnyIPv6))
        return false;
    static const std::pair<QHostAddress, int> blockedRanges[] = {
        QHostAddress::parseSubnet(u"0.0.0.0/8"_s),
        QHostAddress::parseSubnet(u"10.0.0.0/8"_s),
        QHostAddress::parseSubnet(u"100.64.0.0/10"_s),
        QHostAddress::parseSubnet(u"172.16.0.0/12"_s),
        QHostAddress::parseSubnet(u"192.168.0.0/16"_s),
        QHostAddress::parseSubnet(u"198.18.0.0/15"_s),
        QHostAddress::parseSubnet(u"240.0.0.0/4"_s),
    };
    for (const auto& [subnet, length] : blockedRanges) {
        if (plain.isInSubnet(subnet, length))
            return false;
    }
    return true;
}

AnswerImageLoader::AnswerImageLoader(ImageAddressPolicy policy, QObject* parent)
    : QObject(parent),
      m_policy(std::move(policy))
{
    // Redirects are left to finishReply(). If Qt followed them itself, the new host would be
    // contacted without its addresses having been put to the policy.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network.setTransferTimeout(transferTimeoutMs);
}

AnswerImageLoader::Result AnswerImageLoader::lookup(const QUrl& url)
{
    const QString key = url.toString(QUrl::FullyEncoded);
    const auto found = m_results.constFind(key);
    if (found != m_results.constEnd())
        return found.value();
    // Stored before fetch() for two reasons: a second lookup meanwhile finds the pending entry and
    // starts no second load, and a failure settled inside fetch() is not overwritten.
    m_results.insert(key, Result {});
    fetch(key, url, maximumRedirects);
    // Read again because fetch() settles an unsuitable URL immediately: an ftp: address is Failed
    // on its first lookup, with resultReady() emitted before this returns.
    return m_results.value(key);
}

void AnswerImageLoader::fetch(const QString& key, const QUrl& url, int redirectsLeft)
{
    if (!isWebUrl(url)) {
        settle(key, {State::Failed, {}});
        return;
    }
    // Passing this as the context drops the callback if the loader is destroyed while the name is
    // being resolved.
    QHostInfo::lookupHost(url.host(), this, [this, key, url, redirectsLeft](const QHostInfo& info) {
        const QList<QHostAddress> addresses = info.addresses();
        // The empty list needs its own test, since all_of is true for no elements. One rejected
        // address is enough to refuse a host that also has acceptable ones.
        const bool allowed = info.error() == QHostInfo::NoError && !addresses.isEmpty()
            && std::all_of(addresses.begin(), addresses.end(), m_policy);
        if (allowed)
            request(key, url, redirectsLeft);
        else
            settle(key, {State::Failed, {}});
    });
}

void AnswerImageLoader::request(const QString& key, const QUrl& url, int redirectsLeft)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    // The total is -1 while the size is unknown, and then the received count alone enforces the
    // limit. Aborting still emits finished, so finishReply() records the failure.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maximumBytes || total > maximumBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
        [this, key, reply, redirectsLeft] { finishReply(key, reply, redirectsLeft); });
}

void AnswerImageLoader::finishReply(const QString& key, QNetworkReply* reply, int redirectsLeft)
{
    // Deletion waits for the event loop, so the reply stays usable below and every return path is
    // covered.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status >= 300 && status < 400 && location.isValid() && redirectsLeft > 0) {
        // A Location may be relative, so it is resolved against the URL just fetched. The key
        // stays that of the first URL, under which the caller will look.
        fetch(key, reply->url().resolved(location), redirectsLeft - 1);
        return;
    }
    // A reply announcing too much is refused even when less arrived before the abort took effect.
    const bool tooLarge = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maximumBytes;
    if (tooLarge || reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        settle(key, {State::Failed, {}});
        return;
    }
    // One byte beyond the limit is enough to tell a body of exactly the maximum from one that
    // exceeds it, without reading the rest.
    const QByteArray body = reply->read(maximumBytes + 1);
    QImage image;
    if (body.size() <= maximumBytes)
        image.loadFromData(body);
    // The image is null both when the body was too long to be decoded and when decoding failed.
    settle(key, image.isNull() ? Result {State::Failed, {}} : Result {State::Ready, image});
}

void AnswerImageLoader::settle(const QString& key, Result result)
{
    // Stored before the signal, because listeners respond to it by looking the result up.
    m_results.insert(key, std::move(result));
    Q_EMIT resultReady();
}

} // namespace tarnwick
