#include "MarkdownTestSupport.h"
#include "WholeText.h"

#include "markdown/document/AppendMarkdown.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

class ListLayoutTest : public testing::Test {
protected:
    void render(const QString& answer)
    {
        appendMarkdown(m_document, test::preprocessedMarkdown(answer), test::documentStyle(), m_resources);
        m_document.setTextWidth(400);
        m_document.documentLayout()->documentSize();
    }

    QTextBlock blockWith(const QString& text) const { return m_document.find(text).block(); }

    // Where the text after a list item's marker starts, and where its wrapped lines start.
    struct ItemStarts {
        qreal first = 0;
        qreal wrapped = 0;
    };
    ItemStarts itemStarts(const QString& text) const
    {
        const QTextBlock block = blockWith(text);
        const QTextLayout* layout = block.layout();
        const int afterMarker = static_cast<int>(block.text().indexOf(u'\t')) + 1;
        EXPECT_GE(layout->lineCount(), 2) << text.toStdString() << " does not wrap";
        return {layout->lineAt(0).cursorToX(afterMarker), layout->lineCount() > 1 ? layout->lineAt(1).x() : -1};
    }

    test::NoResources m_resources;
    QTextDocument m_document;
};

// Display math written in a list item stays in the item, and the list goes on after it.
TEST_F(ListLayoutTest, DisplayMathStaysInItsListItem)
{
    render(u"1. First\n   $$\n   x^2 + y^2\n   $$\n2. Second\n   - inner\n\n     $$ z_1 $$\n3. Third"_s);
    const qreal itemText = blockWith(u"First"_s).blockFormat().leftMargin();
    EXPECT_GT(itemText, 0);
    EXPECT_EQ(blockWith(u"x^2 + y^2"_s).blockFormat().leftMargin(), itemText);
    EXPECT_EQ(blockWith(u"Second"_s).blockFormat().leftMargin(), itemText);
    EXPECT_GT(blockWith(u"z_1"_s).blockFormat().leftMargin(), blockWith(u"Second"_s).blockFormat().leftMargin());
    EXPECT_EQ(blockWith(u"z_1"_s).blockFormat().leftMargin(), blockWith(u"inner"_s).blockFormat().leftMargin());
    EXPECT_EQ(blockWith(u"Third"_s).text(), u"3.\tThird"_s) << "the list goes on";
}

// However wide its numbers, an item's first line starts where its wrapped lines do, and every item
// of the list starts at the same place.
TEST_F(ListLayoutTest, LongNumberedListsKeepTheirTextAligned)
{
    QString answer;
    for (int item = 1; item <= 1200; ++item)
        answer += u"1. item %1 has enough words in it to wrap onto a second line in a narrow answer\n"_s.arg(item);
    render(answer);
    const ItemStarts first = itemStarts(u"item 1 has"_s);
    EXPECT_NEAR(first.first, first.wrapped, 0.5);
    for (const int item : {9, 10, 99, 100, 999, 1000, 1200}) {
        const ItemStarts starts = itemStarts(u"item %1 has"_s.arg(item));
        EXPECT_NEAR(starts.first, starts.wrapped, 0.5) << "item " << item;
        EXPECT_NEAR(starts.first, first.first, 0.5) << "item " << item;
    }
    EXPECT_EQ(blockWith(u"item 1200 has"_s).text().section(u'\t', 0, 0), u"1200."_s);
}

} // namespace
} // namespace tarnwick
