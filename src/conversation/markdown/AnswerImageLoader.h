#pragma once

#include "conversation/markdown/ResultCache.h"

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

// Loads the images an answer references: http(s) only, every host (redirects included) checked on
// its resolved addresses, at most 20 MB and one minute each, decoded to at most `maximumSide`
// pixels a side. Loaded images are kept up to a memory budget; a failed load shows nothing and is
// tried again only after a while.
class AnswerImageLoader : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maximumBytes = 20 * 1024 * 1024;
    static constexpr int maximumSide = 4096;

    explicit AnswerImageLoader(ImageAddressPolicy policy = isPublicImageAddress, QObject* parent = nullptr);

    using State = ResultState;
    struct Result {
        State state = State::pending;
        QImage image;
    };

    // The image when loaded; otherwise Pending (the load starts) or Failed.
    Result lookup(const QUrl& url);

Q_SIGNALS:
    void resultReady();

private:
    void fetch(const QString& key, const QUrl& url, int redirectsLeft);
    void request(const QString& key, const QUrl& url, int redirectsLeft);
    void finishReply(const QString& key, QNetworkReply* reply, int redirectsLeft);
    void settle(const QString& key, Result result);

    ImageAddressPolicy m_policy;
    QNetworkAccessManager m_network;
    ResultCache<Result> m_results;
};

} // namespace tarnwick
