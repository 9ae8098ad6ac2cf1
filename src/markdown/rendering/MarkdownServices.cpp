#include "markdown/rendering/MarkdownServices.h"

#include "markdown/math/EquationTags.h"
#include "markdown/math/MathImage.h"
#include "markdown/scripts/HighlightedCode.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {
constexpr qsizetype mathImageBudgetBytes = 16 * 1024 * 1024;
// How long the script engines stay up with no call and no answer on screen: each holds tens of
// megabytes and starts again in a fraction of a second.
constexpr std::chrono::minutes engineIdleTime {1};

qsizetype keyCost(const QString& key)
{
    return key.size() * qsizetype(sizeof(QChar));
}

// Long code is highlighted in pieces of about 4 kB that go on from one another, so that the time
// grows with its length, not its square; the runs so far are handed on about every 32 kB, so that
// a long block is coloured as its highlighting goes on.
constexpr ScriptPieces highlightingPieces {4096, 32 * 1024};
} // namespace

MarkdownServices MarkdownServices::make(
    const QString& resourcesDirectory, ImagePolicy imagePolicy, std::chrono::milliseconds scriptTimeLimit)
{
    const QDir directory(resourcesDirectory);
    return MarkdownServices {
        std::make_shared<ScriptService>(
            directory.filePath(u"tarnwick-math.js"_s), u"tarnwickTeXToSVG"_s, scriptTimeLimit),
        std::make_shared<ScriptService>(directory.filePath(u"tarnwick-highlight.js"_s), u"tarnwickHighlight"_s,
            scriptTimeLimit, readHighlightedPiece, highlightingPieces),
        std::make_shared<ImageLoader>(std::move(imagePolicy)),
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
    };
}

const MarkdownServices& MarkdownServices::shared(const std::function<bool()>& answersOnScreen)
{
    // Engine threads and the network manager must end while the application still exists: the set
    // is dropped when it is about to quit (views still open keep theirs until they close).
    static std::optional<MarkdownServices> services;
    if (!services) {
        services = make(QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/tarnwick"_s));
        for (ScriptService* service : {services->math.get(), services->highlighter.get()})
            service->releaseEngineWhenIdle(engineIdleTime, answersOnScreen);
        QObject::connect(
            qApp, &QCoreApplication::aboutToQuit, qApp, [] { services.reset(); }, Qt::SingleShotConnection);
    }
    return *services;
}

ServiceResources::ServiceResources(MarkdownServices services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_mathImages(mathImageBudgetBytes)
{
    for (ScriptService* service : {m_services.math.get(), m_services.highlighter.get()})
        connect(service, &ScriptService::resultReady, this, &ServiceResources::changed);
    connect(m_services.images.get(), &ImageLoader::resultReady, this, &ServiceResources::changed);
    connect(
        m_services.highlighter.get(), &ScriptService::resultAdvanced, this, &ServiceResources::highlightingAdvanced);
}

std::optional<QImage> ServiceResources::math(const QString& tex, bool display, const QFont& font, const QColor& colour)
{
    const qreal pixelRatio = qApp->devicePixelRatio();
    const QString key
        = u"%1|%2|%3|%4|%5|"_s.arg(display).arg(font.pixelSize()).arg(colour.rgba()).arg(pixelRatio).arg(font.family())
        + tex;
    if (const std::optional<QImage>* known = m_mathImages.object(key))
        return *known;
    const ScriptService::Result result
        = m_services.math->lookup(withTagsInline(tex), display ? u"display"_s : QString());
    if (result.state == ScriptService::State::pending) {
        ++m_pendingLookups;
        return std::nullopt;
    }
    const std::optional<QImage> image = result.state == ScriptService::State::ready
        ? renderMathImage(
            result.text, font, colour, pixelRatio, display ? MathPlacement::ownLine : MathPlacement::inText)
        : std::nullopt;
    m_mathImages.insert(key, new std::optional<QImage>(image), keyCost(key) + (image ? image->sizeInBytes() : 0));
    return image;
}

bool ServiceResources::admitsImage(const QUrl& url)
{
    if (!m_services.images->mayLoad(url))
        return false;
    const QString key = url.toString(QUrl::FullyEncoded);
    if (m_imageKeys.contains(key))
        return true;
    if (m_imageKeys.size() >= maximumImages)
        return false;
    m_imageKeys.append(key);
    return true;
}

std::optional<QImage> ServiceResources::image(const QUrl& url)
{
    if (!admitsImage(url))
        return std::nullopt;
    // The loader's cache may let an image go; the answer showing it keeps its own.
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const auto loaded = m_loadedImages.constFind(key); loaded != m_loadedImages.constEnd())
        return *loaded;
    const ImageLoader::Result result = m_services.images->result(url);
    if (result.state == ImageLoader::State::loading)
        ++m_pendingLookups;
    if (result.state != ImageLoader::State::ready)
        return std::nullopt;
    m_loadedImages.insert(key, result.image);
    return result.image;
}

ImageStandIn ServiceResources::imageStandIn(const QUrl& url)
{
    if (!admitsImage(url))
        return ImageStandIn::alternativeText;
    switch (m_services.images->result(url).state) {
    case ImageLoader::State::notAsked:
        return ImageStandIn::loadOffer;
    case ImageLoader::State::loading:
        return ImageStandIn::loading;
    case ImageLoader::State::failed:
    case ImageLoader::State::ready:
        break;
    }
    return ImageStandIn::alternativeText;
}

void ServiceResources::loadImage(const QUrl& url)
{
    if (admitsImage(url))
        m_services.images->load(url);
}

std::optional<HighlightedPart> ServiceResources::highlightedPart(const QString& language, const QString& code)
{
    const ScriptService::Result result = m_services.highlighter->lookup(code, language.toLower());
    if (result.state == ScriptService::State::pending)
        ++m_pendingLookups;
    if (result.state == ScriptService::State::failed || !result.value.isValid())
        return std::nullopt;
    return HighlightedPart {result.value.value<QList<HighlightSpan>>(),
        result.state == ScriptService::State::ready ? code.size() : result.covered};
}

} // namespace tarnwick
