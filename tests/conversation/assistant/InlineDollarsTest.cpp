/*
 * Checks which dollar signs in an answer enclose a formula and which belong to prices, shell
 * variables or plain text. Each table row goes through appendMarkdown with a recorder in place of
 * a typesetter, and both the formulas asked for and the text shown are compared. The rows are then
 * gathered into one Markdown table and drawn by a view, to be looked at as pictures.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/document/AppendMarkdown.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Records the formulas asked for; typesets none, so they show as their source.
class RecordingResources : public MarkdownResources {
public:
    // With no image returned, the writer falls back to the source without its dollars: "$x$" is
    // recorded as "x" and also shown as "x".
    std::optional<QImage> math(const QString& tex, bool, const QFont&, const QColor&) override
    {
        formulas.append(tex);
        return std::nullopt;
    }
    std::optional<QImage> image(const QUrl&) override { return std::nullopt; }

    QStringList formulas;
};

struct DollarCase {
    const char* name;
    const char* markdown;
    QStringList formulas; // inline formulas typeset, in order
    const char* shown; // the text shown (formulas as their source)
};
using test::PrintTo;

// Taken together, the rows expect no formula where a blank follows the opening dollar or precedes
// the closing one, or where a digit follows the closing one. So "$5–$10" stays text because of the
// 1 after the second dollar, and in "Pay $5 when $x > 2$" the price finds no partner, which leaves
// the later pair free. A letter after the closing dollar is allowed, as in "$n$th". Escaped
// dollars and those in code stay text.
const DollarCase dollarCases[] = {
    {"prices per month and year", "It costs $5 per month or $50 per year.", {},
        "It costs $5 per month or $50 per year."},
    {"price range with en dash", "Plans run $5–$10 a seat.", {}, "Plans run $5–$10 a seat."},
    {"price range with hyphen", "Expect $5-$10.", {}, "Expect $5-$10."},
    {"prices with cents", "Lunch was $12.50 and dinner $30.", {}, "Lunch was $12.50 and dinner $30."},
    {"lone price", "Only $3 today.", {}, "Only $3 today."},
    {"shell variable", "Your home is in $HOME on most systems.", {}, "Your home is in $HOME on most systems."},
    {"two shell variables apart", "Compare $HOME and $USER here.", {}, "Compare $HOME and $USER here."},
    {"shell path in code", "Run `export PATH=$PATH:$HOME/bin` first.", {}, "Run export PATH=$PATH:$HOME/bin first."},
    {"escaped dollar", R"(It costs \$5, and \$x\$ is no formula.)", {}, "It costs $5, and $x$ is no formula."},
    {"formula", "The area is $\\pi r^2$ here.", {u"\\pi r^2"_s}, "The area is \\pi r^2 here."},
    {"formula then punctuation", "Let $x$, $y$ and $z$.", {u"x"_s, u"y"_s, u"z"_s}, "Let x, y and z."},
    {"ordinal after formula", "the $n$th term", {u"n"_s}, "the nth term"},
    {"price before formula", "Pay $5 when $x > 2$ holds.", {u"x > 2"_s}, "Pay $5 when x > 2 holds."},
    {"formula beside price", "If $p = 3$ then pay $3.", {u"p = 3"_s}, "If p = 3 then pay $3."},
    {"space inside opening", "A $ x$ is text.", {}, "A $ x$ is text."},
    {"closing dollar before digit", "From $x$5 on.", {}, "From $x$5 on."},
    {"display math stays", "Inline $$a+b$$ display.", {u"a+b"_s}, "Inline a+b display."},
    {"prices in a table", "| Plan | Price |\n|---|---|\n| Basic | $5 |\n| Pro | $10–$20 |", {},
        "Plan\nPrice\nBasic\n$5\nPro\n$10–$20"},
};

using InlineDollarsTest = testing::TestWithParam<DollarCase>;

TEST_P(InlineDollarsTest, OnlyFormulasAreTypeset)
{
    const DollarCase& row = GetParam();
    QTextDocument document;
    RecordingResources resources;
    const MarkdownStyle style = test::documentStyle();
    appendMarkdown(document, QString::fromUtf8(row.markdown), style, resources);
    // Compares order and number as well, so a formula asked for twice would fail.
    EXPECT_EQ(resources.formulas, row.formulas);
    // Only the ends are trimmed; the line breaks between table cells are part of what is expected.
    EXPECT_EQ(test::shownText(document).trimmed(), QString::fromUtf8(row.shown));
}

INSTANTIATE_TEST_SUITE_P(Dollars, InlineDollarsTest, testing::ValuesIn(dollarCases), test::CaseName {});

// The table as a person reads it, typeset, narrow and wide, light and dark.
TEST(InlineDollarsPicturesTest, MoneyTable)
{
    // One set of services serves all four views, two themes at two widths.
    const MarkdownServices services = test::markdownTestServices();
    QString answer = u"| Case | Written |\n|---|---|\n"_s;
    for (const DollarCase& row : dollarCases) {
        // A pipe would split the cell, so the row that is itself a table is left out.
        if (!QByteArray(row.markdown).contains('|'))
            answer += u"| %1 | %2 |\n"_s.arg(QString::fromUtf8(row.name), QString::fromUtf8(row.markdown));
    }
    for (const ::test::Theme theme : {::test::Theme::light, ::test::Theme::dark}) {
        ::test::applyTheme(theme);
        for (const int width : {420, 720}) {
            // A new view for each picture, so that it is built under the theme just applied.
            AssistantMarkdownContentView view(services);
            view.resize(width, 10);
            view.update(answer, 13);
            test::spinUntil([&] { return !view.awaitsResources(); }, test::mathLiveness);
            // The row named "formula" is the one with this command in its source, so finding it
            // means that formula was not typeset.
            EXPECT_FALSE(view.document()->toPlainText().contains(u"\\pi"_s)) << "a formula still shows its source";
            ::test::saveWidgetPicture(
                view, u"%1-%2"_s.arg(theme == ::test::Theme::light ? u"light"_s : u"dark"_s).arg(width));
        }
    }
    ::test::applyTheme(::test::Theme::light);
}

} // namespace
} // namespace tarnwick
