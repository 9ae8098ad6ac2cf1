/*
 * Feeds malformed, deeply nested or very long Markdown and failing TeX to a content view and
 * checks that it still renders. One parameter type serves two suites: the first sends each text as
 * the whole answer, the second sets it between inline dollars and expects to read the source where
 * a formula would be. Both give the view a width, update it and spin until no resource is awaited
 * before they look at the result.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/RunTask.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct BadInput {
    const char* name;
    QString text;
};

using test::PrintTo;

class BadInputTest : public testing::TestWithParam<BadInput> { };

TEST_P(BadInputTest, RendersWithoutCrashOrHang)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(500, 1);
    view.update(GetParam().text, 13);
    // Image loads end (and leave nothing behind) before the view goes.
    test::spinUntil([&] { return !view.awaitsResources(); }, test::mathLiveness);
    EXPECT_GE(view.lastMeasured().height, 1);
    // QString::fromUtf8 turns bytes that form no character into U+FFFD, so this applies to the
    // invalid UTF-8 row, whose marks must stay visible.
    if (GetParam().text.contains(QChar::ReplacementCharacter)) {
        EXPECT_TRUE(view.document()->toPlainText().contains(QChar::ReplacementCharacter));
    }
}

QString repeated(const QString& piece, int count)
{
    return piece.repeated(count);
}

// The counts are what make these rows hard: 200'000 times the five characters of "word " is one
// line of a million characters.
INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest,
    testing::Values(BadInput {"unbalanced fences", u"```\ncode\n````\n~~~\nmore\n```py\n"_s},
        BadInput {"unterminated math", u"text $x^2 and $$\n\\frac{1}{"_s},
        BadInput {"nested list markers", repeated(u"- "_s, 10'000) + u"deep"_s},
        BadInput {"nested quotes", repeated(u">"_s, 10'000) + u" deep"_s},
        BadInput {"one long line", repeated(u"word "_s, 200'000)},
        BadInput {"invalid UTF-8", QString::fromUtf8("bad \xff\xfe bytes \xc3")},
        BadInput {"nested brackets", repeated(u"["_s, 5'000) + u"x"_s + repeated(u"]"_s, 5'000)},
        // md4c 0.4.8 reports the end of a link it never opened for these.
        BadInput {"image address with a bracket", u"![]([)]()"_s},
        BadInput {
            "quoted README badge", u"[![build](http://127.0.0.1:9/badge/a[1)](https://ci.example.test) status *ok*"_s}),
    test::CaseName());

class TexBombTest : public testing::TestWithParam<BadInput> { };

TEST_P(TexBombTest, FailingMathShowsItsSource)
{
    // A short limit, so that the deeply nested braces also go through the interruption.
    const MarkdownServices services = test::markdownTestServices(nullptr, std::chrono::seconds(2));
    const QString& tex = GetParam().text;
    AssistantMarkdownContentView view(services);
    view.resize(500, 1);
    view.update(u"before $"_s + tex + u"$ after"_s, 13);
    // Without this the wait below could end at once, and the source would be found before the
    // engine had answered.
    ASSERT_TRUE(view.awaitsResources());
    // Until the view has rendered again with the engine's answer.
    test::spinUntil([&] { return !view.awaitsResources(); }, test::mathLiveness);
    // The whole source must be there, for the nested braces 3'000 + 1 + 3'000 = 6'001 characters.
    EXPECT_TRUE(view.document()->toPlainText().contains(tex));
    EXPECT_TRUE(test::imageFormats(*view.document(), true).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Formulas, TexBombTest,
    testing::Values(BadInput {"deeply nested braces", u"{"_s.repeated(3'000) + u"x"_s + u"}"_s.repeated(3'000)},
        BadInput {"huge rule", u"\\rule{100000em}{100000em}"_s}, BadInput {"unclosed fraction", u"\\frac{1}{"_s},
        BadInput {"unclosed environment", u"\\begin{matrix}"_s}),
    test::CaseName());

} // namespace
} // namespace tarnwick
