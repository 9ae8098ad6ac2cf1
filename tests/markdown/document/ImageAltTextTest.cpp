/*
 * Checks that an image that cannot be had gives way to its alternative text, and that one that
 * loads does not. Each case renders its Markdown into a new document, with OneImage deciding what
 * loads, and compares the text a reader sees. A linked case then looks that text up to see that it
 * kept its link.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"

#include "markdown/document/AppendMarkdown.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Only "https://example.com/ok.png" loads.
class OneImage : public MarkdownResources {
public:
    std::optional<QImage> math(const QString&, bool, const QFont&, const QColor&) override { return std::nullopt; }
    std::optional<QImage> image(const QUrl& url) override
    {
        if (url != QUrl(u"https://example.com/ok.png"_s))
            return std::nullopt;
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        // A new QImage of a given size has undefined pixels until it is filled.
        image.fill(Qt::red);
        return image;
    }
};

struct AltCase {
    const char* name;
    const char* markdown;
    QString shown;
    bool linked = false; // the alternative text is a link
};
using test::PrintTo;

// With no alternative text nothing takes the image's place, so the spaces on both sides meet and
// two remain. A loaded image counts as one object replacement character in the text.
const AltCase altCases[] = {
    {"missing image", "See ![a sleeping cat](https://example.com/cat.png) here.", u"See a sleeping cat here."_s},
    {"alternative text with emphasis", "![a *big* cat](https://example.com/cat.png)", u"a big cat"_s},
    {"alternative text with an entity", "![cats &amp; dogs](https://example.com/x.png)", u"cats & dogs"_s},
    {"no alternative text", "Before ![](https://example.com/none.png) after", u"Before  after"_s},
    {"image that loads", "![a red square](https://example.com/ok.png)", QString(QChar::ObjectReplacementCharacter)},
    {"image in a link", "[![project logo](https://example.com/logo.png)](https://example.com)", u"project logo"_s,
        true},
    {"image in a table", "| Picture |\n|---|\n| ![a chart](https://example.com/chart.png) |", u"Picture\na chart"_s},
};

using ImageAltTextTest = testing::TestWithParam<AltCase>;

TEST_P(ImageAltTextTest, MissingImageShowsItsAlternativeText)
{
    const AltCase& row = GetParam();
    QTextDocument document;
    OneImage resources;
    appendMarkdown(document, QString::fromUtf8(row.markdown), test::documentStyle(), resources);
    // Trimming drops blanks and line breaks at the two ends only; those inside, as between the two
    // table cells, must match.
    EXPECT_EQ(test::shownText(document).trimmed(), row.shown);
    if (row.linked) {
        // find() leaves the cursor at the end of the match, and charFormat() describes the
        // character before it, so the link is checked on the last character of the text.
        QTextCursor cursor = document.find(row.shown);
        EXPECT_TRUE(cursor.charFormat().isAnchor());
    }
}

INSTANTIATE_TEST_SUITE_P(Images, ImageAltTextTest, testing::ValuesIn(altCases), test::CaseName {});

} // namespace
} // namespace tarnwick
