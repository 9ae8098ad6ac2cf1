#include "MarkdownTestSupport.h"
#include "support/WidgetPictures.h"

#include "markdown/document/AppendMarkdown.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Records the colour each formula is asked for in, and typesets nothing.
class FormulaColours : public test::NoResources {
public:
    std::optional<QImage> math(const QString&, bool, const QFont&, const QColor& colour) override
    {
        colours.append(colour);
        return std::nullopt;
    }

    QList<QColor> colours;
};

using AnswerColoursTest = testing::TestWithParam<::test::Theme>;

// An answer lies on the window's surface in a conversation and on the base colour elsewhere.
TEST_P(AnswerColoursTest, QuotesAndInlineCodeReadOnEitherSurface)
{
    MarkdownStyle style = test::documentStyle();
    style.palette = ::test::palette(GetParam());
    const MarkdownFormats formats(style);
    for (const QPalette::ColorRole surface : {QPalette::Window, QPalette::Base}) {
        const QColor colour = style.palette.color(surface);
        EXPECT_GE(test::contrast(formats.quoteText, colour), 4.5) << "quoted text on " << colour.name().toStdString();
        EXPECT_GE(test::contrast(formats.codeBackground, colour), 1.1)
            << "inline code's background on " << colour.name().toStdString();
    }
}

// A formula in a quote is drawn in the quote's colour, which must be opaque: its image keeps no
// transparency.
TEST_P(AnswerColoursTest, FormulasInQuotesTakeTheQuotesColour)
{
    MarkdownStyle style = test::documentStyle();
    style.palette = ::test::palette(GetParam());
    FormulaColours resources;
    QTextDocument document;
    appendMarkdown(document, u"> a quoted $x^2$ formula\n\nand $y$ outside"_s, style, resources);
    const MarkdownFormats formats(style);
    EXPECT_EQ(formats.quoteText.alpha(), 255);
    EXPECT_EQ(resources.colours, (QList<QColor> {formats.quoteText, style.palette.color(QPalette::Text)}));
}

INSTANTIATE_TEST_SUITE_P(Themes, AnswerColoursTest, testing::Values(::test::Theme::light, ::test::Theme::dark),
    testing::PrintToStringParamName());

} // namespace
} // namespace tarnwick
