/*
 * Checks how a table grows while its answer arrives in pieces. The renderer tests show longer and
 * longer beginnings of a generated table and inspect the document, some of them again after the
 * answer is set complete. Rows are written into segments of cells laid in ahead, and the cells
 * still unused must not show in the height, the final text or a copy. Formulas that arrive late in
 * rows already written are covered too.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/document/AppendMarkdown.h"
#include "markdown/document/TableWriter.h"
#include "markdown/rendering/MarkdownRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Builds a header, the delimiter line and the given number of rows, with no line break at the end.
// Row 3 reads "| 3 | 9 | *row* 3 |".
QString tableOf(int rows)
{
    QString table = u"| n | square | note |\n|---|---|---|"_s;
    for (int row = 1; row <= rows; ++row)
        table += u"\n| %1 | %2 | *row* %1 |"_s.arg(row).arg(row * row);
    return table;
}

// Takes every frame directly under the root for a table, which holds as long as the document shows
// nothing but the generated table.
QList<QTextFrame*> tablesOf(const QTextDocument& document)
{
    return document.rootFrame()->childFrames();
}

// Lays the document out at a fixed width first, so that two heights can be compared.
qreal heightOf(QTextDocument& document)
{
    document.setTextWidth(400);
    return document.documentLayout()->documentSize().height();
}

class GrowingTableTest : public testing::Test {
protected:
    // A call to show may leave part of the text for later, so this goes on until all of it is
    // rendered.
    void show(const QString& text)
    {
        m_renderer.show(text, test::documentStyle());
        while (m_renderer.hasMoreToRender())
            m_renderer.renderMore();
    }

    test::NoResources m_resources;
    QTextDocument m_document;
    // Declared last because it works on the two members above: it is built after them and
    // destroyed before them.
    MarkdownRenderer m_renderer {m_document, m_resources};
};

// Inserting or removing a table cell makes Qt scan every frame of the document: rows that arrive
// go into cells laid in before, so within a segment the tables stay the same objects.
TEST_F(GrowingTableTest, RowsGoIntoCellsLaidInBefore)
{
    // With the header row this is one row short of a full segment, so no second segment is begun.
    const QString table = tableOf(TableWriter::rowsPerSegment - 2);
    show(table.left(table.indexOf(u"| 5 |"_s)));
    const QList<QTextFrame*> laid = tablesOf(m_document);
    // A whole segment is laid in from the start, as several tables of rowsPerChunk rows each.
    ASSERT_EQ(laid.size(), TableWriter::rowsPerSegment / TableWriter::rowsPerChunk);
    // Starts inside row 5 and moves on by 7 characters, so the text is also cut within cells and
    // emphasis marks.
    for (qsizetype length = table.indexOf(u"| 5 |"_s) + 3; length <= table.size(); length += 7) {
        show(table.left(length));
        ASSERT_EQ(tablesOf(m_document), laid) << "after " << length << " characters";
    }
    EXPECT_EQ(m_document.toPlainText().count(u"row"_s), TableWriter::rowsPerSegment - 2);
}

// The room kept for rows takes no height, and goes once the answer is complete.
TEST_F(GrowingTableTest, RoomTakesNoSpaceAndGoesWhenTheAnswerEnds)
{
    const QString table = tableOf(21);
    for (qsizetype length = 10; length < table.size(); length += 10)
        show(table.left(length));
    show(table);
    // The header and 21 rows need more than one segment, and the second is laid in whole as well.
    EXPECT_EQ(test::tableRowCount(m_document), 2 * TableWriter::rowsPerSegment);
    const qreal streamingHeight = heightOf(m_document);

    m_renderer.setComplete(true);
    EXPECT_EQ(test::tableRowCount(m_document), 22);
    // The end of the answer must not make the text jump.
    EXPECT_EQ(heightOf(m_document), streamingHeight);
    QTextDocument whole;
    appendMarkdown(whole, table, test::documentStyle(), m_resources);
    EXPECT_EQ(m_document.toPlainText(), whole.toPlainText());
}

// A short last row may still be written: its empty cells stay until the answer ends.
TEST_F(GrowingTableTest, ARowStillBeingWrittenKeepsItsCells)
{
    show(tableOf(6) + u"\n| 7"_s);
    EXPECT_EQ(test::tableRowCount(m_document), TableWriter::rowsPerSegment);
    // Row 7 has only its first cell so far; the other two stay separate so that text can still go
    // into them.
    EXPECT_EQ(test::tableCell(m_document, 7, 1).columnSpan(), 1);

    m_renderer.setComplete(true);
    EXPECT_EQ(test::tableRowCount(m_document), 8);
    // Now the two cells that were never written are joined into one.
    EXPECT_EQ(test::tableCell(m_document, 7, 1).columnSpan(), 2);
}

// Formulas are typeset once they arrive.
class LaterFormulas : public test::NoResources {
public:
    std::optional<QImage> math(const QString&, bool, const QFont&, const QColor&) override
    {
        if (ready) {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::black);
            return image;
        }
        // Counts lookups turned away and is not lowered later, even once formulas are ready.
        ++m_pending;
        return std::nullopt;
    }
    quint64 pendingLookups() const override { return m_pending; }

    bool ready = false;

private:
    quint64 m_pending = 0;
};

// A formula still on its way in a row written before stays awaited while later rows arrive.
TEST(GrowingTableFormulaTest, AFormulaInAnEarlierRowIsTypesetWhenItArrives)
{
    LaterFormulas resources;
    QTextDocument document;
    MarkdownRenderer renderer(document, resources);
    // Puts the formula into row 5, which is complete in the first piece shown; that piece ends
    // before row 8.
    const QString table = tableOf(8).replace(u"*row* 5"_s, u"$x^2$"_s);
    renderer.show(table.left(table.indexOf(u"| 8 |"_s)), test::documentStyle());
    ASSERT_TRUE(renderer.awaitsResources());
    renderer.show(table, test::documentStyle());
    // Set only after the second show, so the image can come from nowhere but
    // renderAwaitingResources.
    resources.ready = true;
    ASSERT_TRUE(renderer.awaitsResources());
    renderer.renderAwaitingResources();
    EXPECT_EQ(test::imageFormats(document, true).size(), 1);
}

TEST(GrowingTableViewTest, CopyLeavesOutWhatTakesNoRoom)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(400, 10);
    view.update(tableOf(6), 13);
    view.selectAll();
    view.copy();
    // One cell to a line, the header first. The answer was not set complete, so unused cells are
    // still in the document and would add empty lines here.
    QStringList cells {u"n"_s, u"square"_s, u"note"_s};
    for (int row = 1; row <= 6; ++row)
        cells << QString::number(row) << QString::number(row * row) << u"row %1"_s.arg(row);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), cells.join(u'\n'));
}

} // namespace
} // namespace tarnwick
