#include "MarkdownTestSupport.h"
#include "support/RunTask.h"

#include "conversation/markdown/MarkdownServices.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

TEST(MarkdownServicesTest, SharedSetEndsWhenTheApplicationQuits)
{
    const std::weak_ptr<ScriptService> math = MarkdownServices::shared().math;
    const std::weak_ptr<AnswerImageLoader> images = MarkdownServices::shared().images;
    ASSERT_FALSE(math.expired());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(math.expired());
    EXPECT_TRUE(images.expired());
    // Asked for again, there is a new set.
    EXPECT_NE(MarkdownServices::shared().math, nullptr);
}

// The scope of the innermost span over the character at `position`; empty outside every span.
QString scopeAt(const QList<HighlightSpan>& spans, qsizetype position)
{
    QString scope;
    for (const HighlightSpan& span : spans) {
        if (span.start <= position && position < span.start + span.length)
            scope = span.scope;
    }
    return scope;
}

TEST(MarkdownServicesTest, LongCodeHighlightsAcrossThePiecesItGoesIn)
{
    // About 40 kB of Python: long code goes through the highlighter in pieces of a few kB, and a
    // docstring or a comment that is open where a piece ends goes on in the next.
    QString code;
    for (int function = 0; code.size() < 40'000; ++function) {
        code += u"def step_%1(value):\n    \"\"\"Doubles the value.\n"_s.arg(function);
        for (int line = 0; line < 12; ++line)
            code += u"    It keeps the running total, line %1 of the docstring.\n"_s.arg(line);
        code += u"    \"\"\"\n    return value * 2  # twice\n\n"_s;
    }
    const MarkdownServices services = test::markdownTestServices();
    ScriptService::Result result;
    test::spinUntil(
        [&] {
            result = services.highlighter->lookup(code, u"python"_s);
            return result.state != ScriptService::State::pending;
        },
        test::mathLiveness);
    ASSERT_EQ(result.state, ScriptService::State::ready);
    const auto spans = result.value.value<QList<HighlightSpan>>();
    // Every docstring line, wherever the pieces were cut, is string; every definition a keyword.
    qsizetype docstringLines = 0;
    qsizetype definitions = 0;
    for (qsizetype line = code.indexOf(u"It keeps"_s); line >= 0; line = code.indexOf(u"It keeps"_s, line + 1)) {
        EXPECT_EQ(scopeAt(spans, line), u"string"_s) << "docstring line at " << line;
        ++docstringLines;
    }
    for (qsizetype def = code.indexOf(u"def "_s); def >= 0; def = code.indexOf(u"def "_s, def + 1)) {
        EXPECT_EQ(scopeAt(spans, def), u"keyword"_s) << "definition at " << def;
        EXPECT_EQ(scopeAt(spans, code.indexOf(u"# twice"_s, def)), u"comment"_s);
        ++definitions;
    }
    EXPECT_GT(definitions, 50) << "the code spans many pieces";
    EXPECT_EQ(docstringLines, 12 * definitions);
}

} // namespace
} // namespace tarnwick
