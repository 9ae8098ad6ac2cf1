#include "MarkdownTestSupport.h"

#include "markdown/document/AppendMarkdown.h"
#include "markdown/rendering/MarkdownRenderer.h"
#include "markdown/source/AssistantMarkdownView.h"
#include "markdown/source/MarkdownPreprocessor.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Formulas of even length are typeset, other lookups find nothing; all at once.
class ImmediateResources : public MarkdownResources {
public:
    std::optional<QImage> math(const QString& tex, bool, const QFont&, const QColor& colour) override
    {
        if (tex.size() % 2 != 0)
            return std::nullopt;
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    }
    std::optional<QImage> image(const QUrl&) override { return std::nullopt; }
    std::optional<HighlightedPart> highlightedPart(const QString&, const QString& code) override
    {
        return HighlightedPart {{{0, std::min<qsizetype>(code.size(), 3), u"keyword"_s}}, code.size()};
    }
};

struct Rendering {
    QString text;
    qreal height = 0;
};

Rendering laidOut(QTextDocument& document)
{
    document.setTextWidth(400);
    return {document.toPlainText(), document.documentLayout()->documentSize().height()};
}

enum class Arrival { streaming, complete };

// The answer shown through a renderer, fed `steps` growing prefixes first, and marked complete
// when it has arrived.
Rendering rendered(const QString& answer, qsizetype step, Arrival arrival)
{
    ImmediateResources resources;
    QTextDocument document;
    MarkdownRenderer renderer(document, resources);
    for (qsizetype length = step; step > 0 && length < answer.size(); length += step)
        renderer.show(answer.left(length), test::documentStyle());
    renderer.show(answer, test::documentStyle());
    renderer.setComplete(arrival == Arrival::complete);
    while (renderer.hasMoreToRender())
        renderer.renderMore();
    return laidOut(document);
}

// The whole preprocessed answer in one rendering, without segments.
Rendering renderedWhole(const QString& answer)
{
    ImmediateResources resources;
    QTextDocument document;
    MarkdownPreprocessor preprocessor;
    preprocessor.update(answer);
    appendMarkdown(document, preprocessor.text(), test::documentStyle(), resources);
    return laidOut(document);
}

struct ConsistencyCase {
    const char* name;
    QString answer;
};

using test::PrintTo;

class RenderingConsistencyTest : public testing::TestWithParam<ConsistencyCase> { };

// However an answer arrives, it ends as the whole text rendered in one piece; while it streams,
// a text shows the same whether it grew to it or came at once.
TEST_P(RenderingConsistencyTest, StreamedSegmentedAndWholeRenderingsAgree)
{
    const Rendering whole = renderedWhole(GetParam().answer);
    const Rendering atOnce = rendered(GetParam().answer, 0, Arrival::streaming);
    for (const qsizetype step : {0, 1, 7, 40}) {
        const Rendering complete = rendered(GetParam().answer, step, Arrival::complete);
        EXPECT_EQ(complete.text, whole.text) << "step " << step;
        EXPECT_EQ(complete.height, whole.height) << "step " << step;
        const Rendering streaming = rendered(GetParam().answer, step, Arrival::streaming);
        EXPECT_EQ(streaming.text, atOnce.text) << "step " << step;
        EXPECT_EQ(streaming.height, atOnce.height) << "step " << step;
    }
}

// The same text with Windows line ends shows the same, arriving in any pieces.
TEST_P(RenderingConsistencyTest, WindowsLineEndsShowAsLineFeeds)
{
    if (GetParam().answer.contains(u'\r'))
        GTEST_SKIP() << "already has carriage returns";
    const QString windows = QString(GetParam().answer).replace(u"\n"_s, u"\r\n"_s);
    for (const qsizetype step : {0, 7}) {
        for (const Arrival arrival : {Arrival::streaming, Arrival::complete}) {
            const Rendering lineFeeds = rendered(GetParam().answer, step, arrival);
            const Rendering windowsEnds = rendered(windows, step, arrival);
            EXPECT_EQ(windowsEnds.text, lineFeeds.text) << "step " << step;
            EXPECT_EQ(windowsEnds.height, lineFeeds.height) << "step " << step;
        }
    }
}

QString wideLateRow()
{
    QString table = u"| n | name | note |\n|---|---|---|"_s;
    for (int row = 1; row <= 40; ++row)
        table += row == 37 ? u"\n| 37 | multiprocessing | a much longer note than any row before |"_s
                           : u"\n| %1 | x | y |"_s.arg(row);
    return table;
}

QString longTable()
{
    QString table = u"| n | square | note |\n|---|:---:|---:|"_s;
    for (int row = 1; row <= 30; ++row)
        table += u"\n| %1 | %2 | *row* %1 |"_s.arg(row).arg(row * row);
    return table + u"\n\nAfter the table."_s;
}

INSTANTIATE_TEST_SUITE_P(Answers, RenderingConsistencyTest,
    testing::Values(ConsistencyCase {"adjacent code blocks", u"```\n```\n\n```"_s},
        ConsistencyCase {"math then an inline code line", u"$$\n$$\n\n```s`"_s},
        ConsistencyCase {"fence line with a tab does not close", u"```\v```\t\v\u00ff"_s},
        ConsistencyCase {"dollar lines", u"$$$\n$\n$\n$$$\n"_s},
        ConsistencyCase {"display math of blank lines", u"$$\n\n\n$$\n"_s},
        ConsistencyCase {
            "paragraph, fence and heading without blank lines", u"Intro:\n```py\nprint(1)\n```\n# Heading\ntext"_s},
        ConsistencyCase {"fences in list items", u"1. a\n   ```sh\n   run\n\n   more\n   ```\n2. b\n\n```\nx\n```"_s},
        ConsistencyCase {"long table", longTable()},
        ConsistencyCase {"wide table",
            u"%1\n%2\n%3\n|short row"_s.arg(u"|h"_s.repeated(20), u"|---"_s.repeated(20), u"|c"_s.repeated(20))},
        ConsistencyCase {"table rows that look like blocks", u"| a |\n|---|\n| 1 |\n```\n# x\n    y\n\nafter"_s},
        // While it arrives, "*" after a row without pipes is a list item below the table; then
        // "**bold** row" is a row of it.
        ConsistencyCase {"a list item that becomes a table row",
            u"| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |\n| 7 | 8 |\n9\n**bold** row"_s},
        ConsistencyCase {"unclosed fence at the end", u"Text\n\n```js\nlet a = 1;\nlet b = 2;"_s},
        // md4c 0.4.8 reads an unindented line of the same fence character after fenced code in a list
        // item as text, not as a new fence.
        ConsistencyCase {"fence line after a list item's fence", u"+ ```\n$$"_s},
        ConsistencyCase {"fence line after a blank in a list item's fence", u"+ ```\n\n$$\nx"_s},
        // ... and reads a run of another fence character right after it as a fence of the first.
        ConsistencyCase {"tildes after a backtick end a list item's fence", u"1. ```\n`~~~\n```"_s},
        ConsistencyCase {"rule then a paragraph", u"---\n\n\u00ffc"_s},
        ConsistencyCase {"form feed before a rule and a fence", u"\f---\n```"_s},
        ConsistencyCase {"fence indented four spaces after a paragraph line opens a fence", u"H\n    ```\n\nh"_s},
        ConsistencyCase {"blank lines at the end of fenced code in a list item", u"1. ```\n\n\nD"_s},
        ConsistencyCase {"a less indented line leaves the list item", u"1. ```\n j\n```\n\n!"_s},
        // md4c 0.4.8 reads this list as tight when a blank line starts the text.
        ConsistencyCase {"heading, blank line and a loose list", u"#\n\n1. l\n\n\n\tN"_s},
        // The fence inside "$$" closes md4c's math early: nothing runs to the end to show as open.
        ConsistencyCase {"display math closed early by a fence", u"$$\n```\n|\n---|"_s},
        ConsistencyCase {"display math around a NUL and a combining mark", u"$$\n\0\n\u0483"_s},
        ConsistencyCase {"display math closed early by a fence, then code", u"$$\n```\n```\n\u0001"_s},
        ConsistencyCase {"tabs around a NUL before a wide character", u"\t\0\t\t\t\t\u5f10"_s},
        // md4c reads no table here, with or without the delimiter row's surplus columns.
        ConsistencyCase {
            "wide delimiter row under a line without a pipe", u"\ufffd\n"_s + u"---|"_s.repeated(13) + u"-"_s},
        ConsistencyCase {"reference definition", u"[x]\n\n```\ncode\n```\n\n[x]: https://example.com"_s},
        // A blank line ends a quote, and a fence left open in it.
        ConsistencyCase {"quote with an open fence, then code",
            u"> ```\n> error: file not found\n\n```bash\ntouch file.txt\n```\n\nThen run:\n\n```bash\nls\n```\n"_s},
        ConsistencyCase {"display math in a list item", u"1. First\n   $$\n   x^2\n   $$\n2. Second\n\nafter"_s},
        ConsistencyCase {"a wide row late in a long table", wideLateRow()},
        ConsistencyCase {
            "formulas in table cells", u"| a | b |\n|---|---|\n| $xy$ | $x$ |\n| 1 | $\\alpha + \\beta$ |"_s}),
    test::CaseName());

} // namespace
} // namespace tarnwick
