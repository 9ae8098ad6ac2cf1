#include "MarkdownTestSupport.h"

#include "markdown/document/ShownText.h"
#include "markdown/rendering/MarkdownRenderer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

QString wholeShownText(const QTextDocument& document)
{
    return shownText(document, 0, document.characterCount() - 1);
}

struct ShownCase {
    const char* name;
    QStringList texts; // shown one after another, each in growing pieces of `step`
    qsizetype step;
};

using test::PrintTo;

class ShownDocumentTextTest : public testing::TestWithParam<ShownCase> { };

// Kept as the document changes, the text is the whole document's shown text after every change:
// growth at the end, rows kept for a table still streaming, a text replaced from its middle or
// from its start.
TEST_P(ShownDocumentTextTest, EqualsTheWholeDocumentsShownTextAfterEveryChange)
{
    test::NoResources resources;
    QTextDocument document;
    MarkdownRenderer renderer(document, resources);
    ShownDocumentText shown(document);
    EXPECT_EQ(shown.text(), wholeShownText(document)) << "empty";
    for (const QString& text : GetParam().texts) {
        for (qsizetype length = GetParam().step; length < text.size() + GetParam().step; length += GetParam().step) {
            renderer.show(text.left(length), test::documentStyle());
            while (renderer.hasMoreToRender())
                renderer.renderMore();
            ASSERT_EQ(shown.text(), wholeShownText(document)) << "at " << length;
        }
    }
    renderer.setComplete(true);
    EXPECT_EQ(shown.text(), wholeShownText(document)) << "complete";
}

QString table(int rows)
{
    QString table = u"| n | square | note |\n|---|:---:|---:|"_s;
    for (int row = 1; row <= rows; ++row)
        table += u"\n| %1 | %2 | *row* %1 |"_s.arg(row).arg(row * row);
    return table;
}

INSTANTIATE_TEST_SUITE_P(Changes, ShownDocumentTextTest,
    testing::Values(ShownCase {"every construct streamed", {test::referenceAnswer(u"https://example.com/a.png"_s)}, 13},
        ShownCase {"a table streamed", {table(60) + u"\n\nAfter the table."_s}, 17},
        ShownCase {"replaced from the middle",
            {u"# Title\n\nFirst paragraph.\n\n- one\n- two\n\nLast."_s,
                u"# Title\n\nFirst paragraph.\n\n> quoted instead\n\n```js\nlet a;\n```\n"_s},
            40},
        ShownCase {"replaced from the start", {u"Some **bold** text\n\n$$x^2$$\n\nEnd"_s, u"Other\u2060 text"_s}, 5},
        ShownCase {"shortened", {u"A\n\nB\n\nC\n\nD"_s, u"A\n\nB"_s}, 100}),
    test::CaseName {});

// Edits that no renderer makes are followed too: a block that stops taking room and text removed
// across blocks.
TEST(ShownDocumentTextEditTest, FollowsEditsMadeDirectly)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(u"first"_s);
    cursor.insertBlock();
    cursor.insertText(u"second"_s);
    cursor.insertBlock();
    cursor.insertText(u"third"_s);
    ShownDocumentText shown(document);
    EXPECT_EQ(shown.text(), u"first\nsecond\nthird"_s);

    QTextCursor second(document.findBlockByNumber(1));
    QTextBlockFormat noRoom;
    noRoom.setLineHeight(0, QTextBlockFormat::FixedHeight);
    second.setBlockFormat(noRoom);
    EXPECT_EQ(shown.text(), u"first\nthird"_s);
    EXPECT_EQ(shown.text(), wholeShownText(document));

    QTextCursor across(&document);
    across.setPosition(2);
    across.setPosition(document.findBlockByNumber(2).position() + 1, QTextCursor::KeepAnchor);
    across.removeSelectedText();
    EXPECT_EQ(shown.text(), wholeShownText(document));
    EXPECT_EQ(shown.text(), u"fihird"_s);
}

} // namespace
} // namespace tarnwick
