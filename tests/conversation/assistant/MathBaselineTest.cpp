#include "MarkdownTestSupport.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct BaselineCase {
    const char* name;
    const char* letters; // without descenders, so that the ink ends on the baseline
};
using test::PrintTo;

// The lowest row of `image` between two columns and two rows that holds ink (a dark pixel); -1 for
// none.
int lowestInkRow(const QImage& image, const QRect& area)
{
    for (int y = std::min(area.bottom(), image.height() - 1); y >= std::max(area.top(), 0); --y) {
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return y;
        }
    }
    return -1;
}

using MathBaselineTest = test::SharedServicesTest<BaselineCase>;

// A formula of one letter sits on the text's baseline like any other: the ink of the
// letters written as text and as a formula ends on the same row of the painted answer.
TEST_P(MathBaselineTest, InlineFormulaSitsOnTheTextBaseline)
{
    const QString letters = QString::fromUtf8(GetParam().letters);
    AssistantMarkdownContentView view(*services);
    view.resize(420, 10);
    view.update(u"%1 $%1$"_s.arg(letters), 13);
    test::spinUntil([&] { return !view.awaitsResources(); }, test::mathLiveness);
    const QTextBlock block = view.document()->begin();
    int imagePosition = -1;
    qreal imageWidth = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat()) {
            imagePosition = it.fragment().position() - block.position();
            imageWidth = it.fragment().charFormat().toImageFormat().width();
        }
    }
    ASSERT_GE(imagePosition, 0) << "the formula was not typeset";
    const QTextLine line = block.layout()->lineAt(0);
    const QRectF blockRect = view.document()->documentLayout()->blockBoundingRect(block);
    const qreal top = blockRect.top() + line.y();
    const qreal imageLeft = blockRect.left() + line.cursorToX(imagePosition);
    const QImage image = ::test::renderWidget(view).convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    const auto area = [&](qreal left, qreal right) {
        return QRectF(left * scale, top * scale, (right - left) * scale, line.height() * scale).toAlignedRect();
    };
    const int text = lowestInkRow(image, area(blockRect.left(), imageLeft - 2));
    const int formula = lowestInkRow(image, area(imageLeft, imageLeft + imageWidth));
    ASSERT_GE(text, 0);
    ASSERT_GE(formula, 0);
    EXPECT_LE(std::abs(formula - text), std::lround(scale))
        << "text ends on row " << text << ", the formula on " << formula;
}

INSTANTIATE_TEST_SUITE_P(Letters, MathBaselineTest,
    testing::Values(
        BaselineCase {"x", "x"}, BaselineCase {"n", "n"}, BaselineCase {"a", "a"}, BaselineCase {"two letters", "ax"}),
    test::CaseName {});

} // namespace
} // namespace tarnwick
