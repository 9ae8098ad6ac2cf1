#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/document/TableWriter.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct LinesCase {
    const char* name;
    QString markdown;
    bool complete = true;
    int rows = 0; // shown, the heading row included
    int lastRowCells = 3;
};
using test::PrintTo;

// Rows of one line each, spread over several chunks; the last one may be short.
QString tableOf(int rows, const QString& last = {})
{
    QString table = u"| n | name | value |\n|---|---|---:|"_s;
    for (int row = 1; row <= rows; ++row)
        table += u"\n| %1 | item | %2 |"_s.arg(row).arg(row * 7);
    return last.isEmpty() ? table : table + u'\n' + last;
}

constexpr int bodyRows = 2 * TableWriter::rowsPerChunk + 1;

const LinesCase linesCases[] = {
    {"complete table", tableOf(bodyRows), true, bodyRows + 1},
    {"table still streaming", tableOf(bodyRows), false, bodyRows + 1},
    // Its empty cells are one.
    {"short last row", tableOf(bodyRows, u"| 10 |"_s), true, bodyRows + 2, 2},
};

// Where `line` runs along the pixels from `from` for `count` steps of `step`: the offsets of the
// runs, each of which must be one pixel thick.
QList<int> lineOffsets(const QImage& image, QPoint from, QPoint step, int count, QRgb line)
{
    QList<int> offsets;
    for (int i = 0; i < count; ++i) {
        const QPoint at = from + i * step;
        if (!image.rect().contains(at) || image.pixel(at) != line)
            continue;
        EXPECT_TRUE(offsets.isEmpty() || offsets.back() != i - 1) << "a line two pixels thick at " << i;
        offsets.append(i);
    }
    return offsets;
}

using TableLinesTest = testing::TestWithParam<LinesCase>;

// Every line between cells is drawn once and one pixel thick, and every row of one line of text
// is as tall as the others, where one chunk of rows meets the next too.
TEST_P(TableLinesTest, EveryLineIsOnePixelAndEveryRowAsTall)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(420, 10);
    view.update(GetParam().markdown, 13);
    view.setAnswerComplete(GetParam().complete);
    test::spinUntil([&] { return !view.rendersMore(); });
    const QImage image = ::test::renderWidget(view).convertToFormat(QImage::Format_RGB32);
    const QRgb line = view.palette().color(QPalette::Mid).rgb();

    // Down the first column, inside its padding: the lines between rows.
    const QList<int> rowLines = lineOffsets(image, {2, 0}, {0, 1}, image.height(), line);
    ASSERT_EQ(rowLines.size(), GetParam().rows + 1);
    for (qsizetype row = 1; row < GetParam().rows; ++row)
        EXPECT_EQ(rowLines[row + 1] - rowLines[row], rowLines[1] - rowLines[0]) << "row " << row;

    // Across the heading row, above its text: the lines between columns, the outer ones included.
    const QList<int> columnLines = lineOffsets(image, {0, rowLines.front() + 2}, {1, 0}, image.width(), line);
    EXPECT_EQ(columnLines.size(), 4);
    EXPECT_EQ(columnLines.front(), 0);
    const QList<int> lastRowLines
        = lineOffsets(image, {0, rowLines[rowLines.size() - 2] + 2}, {1, 0}, image.width(), line);
    EXPECT_EQ(lastRowLines.size(), GetParam().lastRowCells + 1);
    EXPECT_EQ(lastRowLines.back(), columnLines.back());
}

INSTANTIATE_TEST_SUITE_P(Tables, TableLinesTest, testing::ValuesIn(linesCases), test::CaseName {});

} // namespace
} // namespace tarnwick
