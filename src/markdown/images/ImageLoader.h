#pragma once

#include "markdown/scripts/ResultCache.h"

#include <QHostAddress>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace tarnwick {

// Whether an image may be fetched from a resolved address.
using ImageAddressPolicy = std::function<bool(const QHostAddress&)>;

// Public addresses only: no loopback, link-local, private, shared, multicast or unspecified ones.
bool isPublicImageAddress(const QHostAddress& address);

// Where answer images may come from: https hosts whose every resolved address is allowed.
struct ImagePolicy {
    ImageAddressPolicy allowsAddress = isPublicImageAddress;
    // Plain http too; only for a server the test runs on loopback.
    bool allowsPlainHTTP = false;
};

// Turns the bytes of a loaded image into the image shown; runs on a worker thread.
using ImageDecoder = std::function<QImage(const QByteArray&)>;

// Loads the images answers reference, each only when asked to: allowed hosts only (redirects
// included), at most 20 MB and one minute each, no cookies or credentials kept between requests,
// decoded off the GUI thread as PNG, JPEG, GIF or WebP of at most 40 megapixels, scaled to fit
// `maximumSide` pixels a side. Loaded images are kept up to a memory budget; a failure is
// remembered for a while, then the image may be asked for again.
class ImageLoader : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maximumBytes = 20 * 1024 * 1024;
    static constexpr qint64 maximumPixels = 40'000'000;
    static constexpr int maximumSide = 4096;

    // Without a decoder, images are decoded as above (decodedImage()).
    explicit ImageLoader(ImagePolicy policy = {}, ImageDecoder decoder = {}, QObject* parent = nullptr);

    enum class State { notAsked, loading, failed, ready };
    struct Result {
        State state = State::notAsked;
        QImage image;
    };

    // Whether the address is one this loader would try: a web address of an allowed scheme.
    bool mayLoad(const QUrl& url) const;
    // What is known of the image now; never starts a load.
    Result result(const QUrl& url) const;
    // Starts loading the image unless it is loading, loaded or failed a short while ago.
    void load(const QUrl& url);

Q_SIGNALS:
    void resultReady();

private:
    struct Entry {
        ResultState state = ResultState::pending;
        QImage image;
    };

    static QString keyOf(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }
    void fetch(const QString& key, const QUrl& url, int redirectsLeft);
    void request(const QString& key, const QUrl& url, int redirectsLeft);
    void finishReply(const QString& key, QNetworkReply* reply, int redirectsLeft);
    void decode(const QString& key, const QByteArray& body);
    void settle(const QString& key, const QImage& image);

    ImagePolicy m_policy;
    ImageDecoder m_decoder;
    QNetworkAccessManager m_network;
    ResultCache<Entry> m_results;
};

} // namespace tarnwick
