/*
 * Fetches images over the network and files each outcome under the address first asked for. A load
 * passes through fetch() (scheme check and host lookup), request(), finishReply() and decode(),
 * and settle() stores the result and signals it. A redirect goes back to fetch() with the new
 * address, so it meets the same checks, but keeps the original key. A failure on the way settles
 * with a null image. Apart from the decoder, which runs on a worker thread, the steps are
 * callbacks in the loader's own thread.
 */
#include "markdown/images/ImageLoader.h"

#include "markdown/images/ImageDecoding.h"

#include <QFutureWatcher>
#include <QHostInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// Counts the hops after the first address, so one load sends at most six requests.
constexpr int maximumRedirects = 5;
constexpr int transferTimeoutMs = 30'000;
constexpr int requestDeadlineMs = 60'000;
// Measured in decoded bytes, not downloaded ones: a 4096 by 4096 image at four bytes a pixel takes
// 64 MiB, half of this.
constexpr qsizetype imageBudgetBytes = 128 * 1024 * 1024;
constexpr auto failureMemory = std::chrono::minutes(10);

// The IPv4 address carried inside an IPv6 one by NAT64 (64:ff9b::/96) or 6to4 (2002::/16).
std::optional<QHostAddress> embeddedIPv4(const QHostAddress& address)
{
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return std::nullopt;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    const auto ipv4At = [&bytes](int offset) {
        return QHostAddress(quint32(bytes[offset]) << 24 | quint32(bytes[offset + 1]) << 16
            | quint32(bytes[offset + 2]) << 8 | quint32(bytes[offset + 3]));
    };
    if (address.isInSubnet(QHostAddress::parseSubnet(u"64:ff9b::/96"_s)))
        return ipv4At(12);
    if (address.isInSubnet(QHostAddress::parseSubnet(u"2002::/16"_s)))
        return ipv4At(2);
    return std::nullopt;
}

ImageLoader::State stateOf(ResultState state)
{
    switch (state) {
    case ResultState::pending:
        return ImageLoader::State::loading;
    case ResultState::failed:
        return ImageLoader::State::failed;
    case ResultState::ready:
        return ImageLoader::State::ready;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so that a
    // compiler can warn when a new state is not handled.
    return ImageLoader::State::failed;
}

} // namespace

bool isPublicImageAddress(const QHostAddress& address)
{
    // The inner address is plain IPv4 and has nothing embedded, so the recursion ends after one
    // step.
    if (const std::optional<QHostAddress> inner = embeddedIPv4(address))
        return isPublicImageAddress(*inner);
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
        // IPv4-compatible (::a.b.c.d), local-use NAT64, discard and documentation IPv6 ranges.
        QHostAddress::parseSubnet(u"::/96"_s),
        QHostAddress::parseSubnet(u"64:ff9b:1::/48"_s),
        QHostAddress::parseSubnet(u"100::/64"_s),
        QHostAddress::parseSubnet(u"2001:db8::/32"_s),
    };
    for (const auto& [subnet, length] : blockedRanges) {
        if (plain.isInSubnet(subnet, length))
            return false;
    }
    return true;
}

ImageLoader::ImageLoader(ImagePolicy policy, ImageDecoder decoder, QObject* parent)
    : QObject(parent),
      m_policy(std::move(policy)),
      m_decoder(decoder ? std::move(decoder)
                        : [](const QByteArray& data) { return decodedImage(data, maximumPixels, maximumSide); }),
      m_results(imageBudgetBytes, failureMemory)
{
    // Redirects are left to finishReply(): followed by the network manager itself, they would skip
    // the scheme and address checks of fetch().
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network.setTransferTimeout(transferTimeoutMs);
}

ImageLoader::Result ImageLoader::result(const QUrl& url) const
{
    const std::optional<Entry> known = m_results.find(keyOf(url));
    if (!known)
        return {};
    return Result {stateOf(known->state), known->image};
}

void ImageLoader::load(const QUrl& url)
{
    const QString key = keyOf(url);
    if (!m_results.lookup(key))
        fetch(key, url, maximumRedirects);
}

// Looks at the address as written only. What the host resolves to is checked in fetch(), after the
// lookup.
bool ImageLoader::mayLoad(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == u"https"_s || (m_policy.allowsPlainHTTP && scheme == u"http"_s));
}

void ImageLoader::fetch(const QString& key, const QUrl& url, int redirectsLeft)
{
    if (!mayLoad(url)) {
        settle(key, {});
        return;
    }
    // With the loader as context object, the callback is dropped if the loader is destroyed before
    // the lookup ends.
    QHostInfo::lookupHost(url.host(), this, [this, key, url, redirectsLeft](const QHostInfo& info) {
        const QList<QHostAddress> addresses = info.addresses();
        // One refused address refuses the whole host. The test for an empty list is needed because
        // all_of() is true for an empty range.
        const bool allowed = info.error() == QHostInfo::NoError && !addresses.isEmpty()
            && std::all_of(addresses.begin(), addresses.end(), m_policy.allowsAddress);
        if (allowed)
            request(key, url, redirectsLeft);
        else
            settle(key, {});
    });
}

void ImageLoader::request(const QString& key, const QUrl& url, int redirectsLeft)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Nothing one image host hands out reaches the next request.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // The timer and the progress handler have the reply as context, so they go with it. An abort
    // by either still emits finished(), so that finishReply() settles the key.
    QNetworkReply* reply = m_network.get(request);
    // The transfer timeout only catches a stall; a trickling server is cut off here.
    QTimer::singleShot(requestDeadlineMs, reply, &QNetworkReply::abort);
    // `total` is -1 while the length is unknown, so the bytes received are compared too.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maximumBytes || total > maximumBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
        [this, key, reply, redirectsLeft] { finishReply(key, reply, redirectsLeft); });
}

void ImageLoader::finishReply(const QString& key, QNetworkReply* reply, int redirectsLeft)
{
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // With no redirects left, a 3xx reply falls through to the status test below and settles as a
    // failure.
    if (status >= 300 && status < 400 && location.isValid() && redirectsLeft > 0) {
        // A relative location is resolved against the address that sent it, not against the first
        // one.
        fetch(key, reply->url().resolved(location), redirectsLeft - 1);
        return;
    }
    // A reply announcing too much is refused even when less arrived before the abort took effect.
    const bool tooLarge = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maximumBytes;
    // The extra byte tells a body of exactly the maximum, which passes, from a longer one, without
    // reading all of the latter.
    const QByteArray body = reply->read(maximumBytes + 1);
    if (tooLarge || body.size() > maximumBytes || reply->error() != QNetworkReply::NoError || status < 200
        || status >= 300) {
        settle(key, {});
        return;
    }
    decode(key, body);
}

void ImageLoader::decode(const QString& key, const QByteArray& body)
{
    // A large image takes long to decode: never on the GUI thread.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, key, watcher] {
        watcher->deleteLater();
        settle(key, watcher->result());
    });
    // Set after connecting, so that a decoding that ends at once is not missed. The decoder and
    // the bytes are copied for the worker, which therefore uses no member of the loader.
    watcher->setFuture(QtConcurrent::run(m_decoder, body));
}

// A null image stands for every kind of failure. The entry is stored before the signal goes out,
// so that a listener calling result() already finds it; the signal names no address, so listeners
// have to ask about their own.
void ImageLoader::settle(const QString& key, const QImage& image)
{
    const qsizetype bytes = image.sizeInBytes();
    m_results.settle(key, Entry {image.isNull() ? ResultState::failed : ResultState::ready, image}, bytes);
    Q_EMIT resultReady();
}

} // namespace tarnwick
