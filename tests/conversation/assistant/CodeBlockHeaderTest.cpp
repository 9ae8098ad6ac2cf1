/*
 * Paints the header of a code block into an image and scans its pixels to see how far the label
 * reaches. A short label and a much longer one must both stop before the room kept for the button.
 */
#include "MarkdownTestSupport.h"

#include "conversation/assistant/AssistantCodeBlockStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// The leftmost column at or after `from` with a painted pixel, or -1.
int firstPaintedColumn(const QImage& image, int from)
{
    // Goes column by column, so the first hit is the leftmost one whatever its row.
    for (int x = from; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return x;
        }
    }
    return -1;
}

TEST(CodeBlockHeaderTest, LongLabelStaysClearOfTheCopyButton)
{
    const QFont body = QApplication::font();
    const QRectF header(0, 0, 300, 30);
    constexpr int buttonWidth = 60;
    for (const QString& label : {u"PYTHON"_s, u"A-VERY-LONG-LANGUAGE-NAME-THAT-RUNS-ACROSS-THE-WHOLE-HEADER"_s}) {
        QImage image(header.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the scan takes any alpha above 0 for paint.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        AssistantCodeBlockStyle::paintHeader(painter, header, label, body, QApplication::palette(), buttonWidth);
        painter.end();
        // Guards the next check, which an empty picture would pass too.
        EXPECT_GE(firstPaintedColumn(image, 0), 0) << label.toStdString();
        // 300 - 60 - 20 = 220, so columns 220 to 299 must stay empty: the button and 20 pixels
        // before it.
        EXPECT_EQ(firstPaintedColumn(image, static_cast<int>(header.width()) - buttonWidth - 20), -1)
            << label.toStdString();
    }
}

} // namespace
} // namespace tarnwick
