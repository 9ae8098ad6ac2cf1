#pragma once

#include "markdown/document/MarkdownResources.h"
#include "markdown/images/ImageLoader.h"
#include "markdown/scripts/ScriptService.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace tarnwick {

// The collaborators of the answer views: math typesetting, code highlighting, image loading and
// the way a link is opened. One shared set serves every answer; tests make their own.
struct MarkdownServices {
    std::shared_ptr<ScriptService> math;
    std::shared_ptr<ScriptService> highlighter;
    std::shared_ptr<ImageLoader> images;
    // Opens a link that passed the filter; true when it opened.
    std::function<bool(const QUrl&)> openURL;

    // Script services over the bundles in `resourcesDirectory` (each call limited to
    // `scriptTimeLimit`), the desktop's URL handler and images from where `imagePolicy` allows.
    static MarkdownServices make(const QString& resourcesDirectory, ImagePolicy imagePolicy = {},
        std::chrono::milliseconds scriptTimeLimit = std::chrono::seconds(5));
    // The application's set, created on first use and dropped when the application is about to
    // quit; engines start only when first needed, and stop after a while unused unless
    // `answersOnScreen` (asked when the set is created) says a window on screen shows answers.
    static const MarkdownServices& shared(const std::function<bool()>& answersOnScreen);
};

// One answer's view of the services, with the most recent drawn formulas kept for reuse up to a
// memory budget (the services keep their own results). The first `maximumImages` images the answer
// references may load, each on request; once loaded, an image stays here as long as the answer.
class ServiceResources : public QObject, public MarkdownResources {
    Q_OBJECT

public:
    static constexpr qsizetype maximumImages = 16;

    explicit ServiceResources(MarkdownServices services, QObject* parent = nullptr);

    std::optional<QImage> math(const QString& tex, bool display, const QFont& font, const QColor& colour) override;
    std::optional<QImage> image(const QUrl& url) override;
    ImageStandIn imageStandIn(const QUrl& url) override;
    // The reader asked for the image, which its stand-in offered.
    void loadImage(const QUrl& url);
    std::optional<HighlightedPart> highlightedPart(const QString& language, const QString& code) override;

    const MarkdownServices& services() const { return m_services; }
    quint64 pendingLookups() const override { return m_pendingLookups; }

Q_SIGNALS:
    // Something that was pending has arrived or failed.
    void changed();
    // More of the highlighting of long code, still pending, has arrived.
    void highlightingAdvanced();

private:
    // Whether `url` is one of the images that may load.
    bool admitsImage(const QUrl& url);

    MarkdownServices m_services;
    quint64 m_pendingLookups = 0;
    QCache<QString, std::optional<QImage>> m_mathImages;
    QStringList m_imageKeys; // of the images that may load, in the order first asked for
    QHash<QString, QImage> m_loadedImages;
};

} // namespace tarnwick
