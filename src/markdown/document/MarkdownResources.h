#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tarnwick {

// One highlighted run of a code block: `scope` is the highlighter's class list ("keyword",
// "title function_").
struct HighlightSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    QString scope;

    friend bool operator==(const HighlightSpan&, const HighlightSpan&) = default;
};

// The highlighting of a code block so far: the runs of its first `covered` characters.
struct HighlightedPart {
    QList<HighlightSpan> spans;
    qsizetype covered = 0;
};

// What shows in place of an answer image that is not there.
enum class ImageStandIn {
    alternativeText,
    loadOffer, // a placeholder with its host and "Load image"
    loading,
};

// What the document needs that arrives later: typeset math, loaded images, highlighted code.
// Every lookup answers at once with what is there now (nothing while pending or after a failure)
// and starts the work when it is not known yet; an image only loads once the reader asks for it.
class MarkdownResources {
public:
    virtual ~MarkdownResources() = default;

    // The formula as an image laid out for `font` in `colour`, padded so that with
    // QTextCharFormat::AlignMiddle its baseline sits on the text's.
    virtual std::optional<QImage> math(const QString& tex, bool display, const QFont& font, const QColor& colour) = 0;
    // The image when it is loaded; loading starts only through the stand-in's offer.
    virtual std::optional<QImage> image(const QUrl& url) = 0;
    virtual ImageStandIn imageStandIn(const QUrl&) { return ImageStandIn::alternativeText; }
    // What has arrived of the highlighting: long code may be highlighted in pieces, its first runs
    // there before the rest. The whole once ready; nothing before the first piece or after a failure.
    virtual std::optional<HighlightedPart> highlightedPart(const QString&, const QString&) { return std::nullopt; }
    // How many lookups so far answered "not yet": a rendering made while this grew waits for more.
    virtual quint64 pendingLookups() const { return 0; }
};

} // namespace tarnwick
