/*
 * Typesets a table of tall and stretchy TeX constructs and checks the pixels: the ink must reach
 * both sides of the image and, where the row asks for it, leave no blank column or row in between.
 * A construct goes through the math service to SVG text, through renderMathImage to an image, and
 * then through Ink and Extent, which reduce the image to inked columns and rows and those to their
 * ends and longest gap. The picture test puts the whole table into one answer and saves it in both
 * themes at two widths.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/math/MathImage.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Where a construct's ink must run without a gap, besides reaching both ends of its width.
enum class Unbroken { nowhere, across, down };

// One row of the table. The TeX carries no dollar signs: lookup gets the display mode as an
// argument of its own, and the picture test puts the $$ lines around it.
struct Construct {
    const char* name;
    const char* tex;
    // The direction in which a blank line counts as a hole. With nowhere, gaps go unchecked, as
    // for two aligned equations, which may have blank rows between their lines.
    Unbroken unbroken;
};

// Stretchy and tall constructs: MathJax builds their delimiters, braces, bars and arrows from
// pieces, some of them clipped into place.
const Construct constructs[] = {
    {"3x3 pmatrix", R"(A = \begin{pmatrix} 1 & 2 & 3 \\ 4 & 5 & 6 \\ 7 & 8 & 9 \end{pmatrix})", Unbroken::down},
    {"bmatrix", R"(I = \begin{bmatrix} 1 & 0 & 0 \\ 0 & 1 & 0 \\ 0 & 0 & 1 \end{bmatrix})", Unbroken::down},
    {"vmatrix", R"(\det \begin{vmatrix} a & b & c \\ d & e & f \\ g & h & i \end{vmatrix})", Unbroken::down},
    {"matrix with dots",
        R"(\begin{pmatrix} a_{11} & \cdots & a_{1n} \\ \vdots & \ddots & \vdots \\ a_{m1} & \cdots & a_{mn} \end{pmatrix})",
        Unbroken::down},
    {"cases",
        R"(|x| = \begin{cases} x & \text{if } x > 0 \\ 0 & \text{if } x = 0 \\ -x & \text{if } x < 0 \end{cases})",
        Unbroken::down},
    {"aligned", R"(\begin{aligned} a &= b + c \\ d &= e + f + g \end{aligned})", Unbroken::nowhere},
    {"aligned in a brace",
        R"(\left\{ \begin{aligned} x + y + z &= 1 \\ x - y &= 3 \\ 2x + z &= 0 \end{aligned} \right.)", Unbroken::down},
    {"overbrace", R"(\overbrace{a + b + c + d}^{\text{four terms}})", Unbroken::across},
    {"underbrace", R"(\underbrace{x_1 + x_2 + \cdots + x_n}_{n \text{ terms}})", Unbroken::across},
    {"overline", R"(\overline{a + b + c + d + e})", Unbroken::across},
    {"underline", R"(\underline{x + y + z})", Unbroken::across},
    {"long xrightarrow", R"(\xrightarrow{\text{a long label over the arrow}})", Unbroken::across},
    {"xleftarrow between letters", R"(A \xleftarrow[\text{below}]{\text{above the arrow}} B)", Unbroken::nowhere},
    {"xRightarrow", R"(\xRightarrow{\quad\text{implies}\quad})", Unbroken::across},
    {"overrightarrow", R"(\overrightarrow{ABCDEF})", Unbroken::across},
    {"overleftrightarrow", R"(\overleftrightarrow{PQRST})", Unbroken::across},
    {"tall parentheses", R"(\left( \begin{matrix} a \\ b \\ c \\ d \end{matrix} \right))", Unbroken::down},
    {"tall bars", R"(\left| \begin{matrix} 1 \\ 2 \\ 3 \end{matrix} \right|)", Unbroken::down},
    {"big sum in brackets", R"(\left[ \sum_{k=1}^{n} \frac{1}{k^2} \right])", Unbroken::down},
    {"sized delimiters", R"(\Bigg( \bigg[ \Big\{ \big( x \big) \Big\} \bigg] \Bigg))", Unbroken::nowhere},
    {"roots", R"(\sqrt{\frac{a^2 + b^2}{c^2}} + \sqrt[3]{x})", Unbroken::nowhere},
    {"tall root", R"(\sqrt{\begin{matrix} a \\ b \\ c \\ d \end{matrix}})", Unbroken::across},
    {"accents", R"(\hat{a} + \tilde{b} + \vec{v} + \dot{x} + \ddot{y} + \bar{z} + \acute{e})", Unbroken::nowhere},
    {"wide accents", R"(\widehat{xyz} + \widetilde{abc})", Unbroken::nowhere},
};

using test::PrintTo;

QFont textFont()
{
    // The size is in pixels, so the screen's resolution does not change it. The same font draws
    // the formula and gives the allowance for blank edges, so the two stay in proportion.
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(13);
    return font;
}

// Which columns and rows of the image hold ink.
struct Ink {
    // One flag for each x, true when at least one pixel of that column is inked; rows does the
    // same for each y.
    std::vector<bool> columns;
    std::vector<bool> rows;

    // Both vectors start all false at the size of the image, so a blank image leaves every flag
    // false.
    explicit Ink(const QImage& image)
        : columns(static_cast<std::size_t>(image.width())),
          rows(static_cast<std::size_t>(image.height()))
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Ink is told by opacity and not by colour, so the image needs a transparent
                // background. Alpha has to exceed 32 of 255, which keeps the faintest edge pixels
                // from counting.
                if (qAlpha(image.pixel(x, y)) > 32)
                    columns[static_cast<std::size_t>(x)] = rows[static_cast<std::size_t>(y)] = true;
            }
        }
    }
};

// The first and last inked index and the longest run of blank ones between them.
struct Extent {
    // Stays -1 when nothing is inked. longestGap is then 0 as well, the same as for an unbroken
    // bar, so first has to be checked before the gap means anything.
    int first = -1;
    int last = -1;
    int longestGap = 0;

    // One pass that measures a gap only when ink closes it. For the flags 0 0 1 0 0 0 1 0, first
    // is 2, last is 6 and longestGap is 3; the two blanks before the ink and the one after it are
    // not counted.
    explicit Extent(const std::vector<bool>& inked)
    {
        int gap = 0;
        for (int i = 0; i < static_cast<int>(inked.size()); ++i) {
            if (!inked[static_cast<std::size_t>(i)]) {
                ++gap;
                continue;
            }
            // The first inked index has only the leading margin behind it, so the gap gathered so
            // far is dropped here instead of compared.
            if (first < 0)
                first = i;
            else
                longestGap = std::max(longestGap, gap);
            last = i;
            gap = 0;
        }
    }
};

class MathConstructsTest : public test::SharedServicesTest<Construct> {
protected:
    // The SVG text of a formula in display mode, or nothing when the lookup ends in any state but
    // ready. It uses the fixture's shared services, so the tests do not each need an engine.
    static std::optional<QString> typeset(const QString& tex)
    {
        ScriptService::Result result;
        // The same lookup is repeated until it is no longer pending. The assignment inside the
        // condition keeps the last answer, so the finished result is at hand after the wait.
        test::spinUntil(
            [&] { return (result = services->math->lookup(tex, u"display"_s)).state != ScriptService::State::pending; },
            test::mathLiveness);
        return result.state == ScriptService::State::ready ? std::optional(result.text) : std::nullopt;
    }
};

TEST_P(MathConstructsTest, InkCoversTheDeclaredWidth)
{
    const Construct& construct = GetParam();
    const std::optional<QString> svg = typeset(QString::fromUtf8(construct.tex));
    ASSERT_TRUE(svg) << "the engine could not typeset it";
    const QFont font = textFont();
    const std::optional<QImage> image = renderMathImage(*svg, font, Qt::black, 1, MathPlacement::ownLine);
    ASSERT_TRUE(image);
    const Ink ink(*image);
    const Extent across(ink.columns);
    const Extent down(ink.rows);
    // Side bearings of the outermost glyphs stay blank; anything lost is wider than they are.
    const int bearing = static_cast<int>(QFontMetricsF(font).xHeight() / 0.442 * 0.4);
    // This has to stop the test: without ink, first is -1 and would pass the upper bound that
    // follows.
    ASSERT_GE(across.first, 0) << "no ink at all";
    EXPECT_LE(across.first, bearing);
    // Indices end at width - 1. In an image 200 wide with a bearing of 6, the last ink must be at
    // column 193 or later.
    EXPECT_GE(across.last, image->width() - 1 - bearing) << "ink ends before the formula's width";
    if (construct.unbroken == Unbroken::across) {
        EXPECT_EQ(across.longestGap, 0) << "a bar or arrow has a hole";
    }
    // A delimiter as tall as the formula inks every row, even where the entries beside it leave
    // blank rows between them, so a single blank row between the first and last ink is a failure.
    if (construct.unbroken == Unbroken::down) {
        EXPECT_EQ(down.longestGap, 0) << "a delimiter has a hole";
    }
}

INSTANTIATE_TEST_SUITE_P(Constructs, MathConstructsTest, testing::ValuesIn(constructs), test::CaseName {});

// The table as a person reads it in an answer, narrow and wide, light and dark.
TEST_F(MathConstructsTest, FormulaTablePictures)
{
    // The answer holds each construct under its name in bold, as display math on lines of its own.
    // It is the same for every picture, so it is built once.
    QString answer;
    for (const Construct& construct : constructs)
        answer
            += u"**%1**\n\n$$\n%2\n$$\n\n"_s.arg(QString::fromUtf8(construct.name), QString::fromUtf8(construct.tex));
    // The theme outlives the view, so the light one is applied again after the loop for the tests
    // that follow.
    for (const ::test::Theme theme : {::test::Theme::light, ::test::Theme::dark}) {
        ::test::applyTheme(theme);
        for (const int width : {420, 720}) {
            AssistantMarkdownContentView view(*services);
            view.resize(width, 10);
            view.update(answer, 13);
            // Formulas arrive after update returns; counted or painted earlier, some could still
            // be missing.
            test::spinUntil([&] { return !view.awaitsResources(); }, test::mathLiveness);
            // One formula image for each row of the table, so a single construct that fails to
            // typeset shows in the count.
            EXPECT_EQ(test::imageFormats(*view.document(), true).size(), std::size(constructs));
            EXPECT_FALSE(view.document()->toPlainText().contains(u"\\begin"_s)) << "a formula still shows its source";
            ::test::saveWidgetPicture(
                view, u"%1-%2"_s.arg(theme == ::test::Theme::light ? u"light"_s : u"dark"_s).arg(width));
        }
    }
    ::test::applyTheme(::test::Theme::light);
}

} // namespace
} // namespace tarnwick
