/*
 * Typesets formulas through the script service to check that one formula leaves nothing behind
 * that affects another. The helper turns the asynchronous lookup into a blocking call, and each
 * test sends its formulas in sequence through a single service, since state could only leak within
 * a shared one.
 */
#include "MarkdownTestSupport.h"
#include "support/RunTask.h"

#include "conversation/markdown/ScriptService.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

ScriptService::Result typeset(ScriptService& math, const QString& tex)
{
    ScriptService::Result result;
    // The predicate repeats the lookup until it stops being pending and keeps the latest result.
    // If time runs out first, the caller gets a pending result, which fails its check for ready.
    test::spinUntil([&] { return (result = math.lookup(tex, u"display"_s)).state != ScriptService::State::pending; },
        test::mathLiveness);
    return result;
}

TEST(MathScriptTest, TheSameLabelTypesetsInEveryFormula)
{
    const MarkdownServices services = test::markdownTestServices();
    // Both formulas define label `x`; the second would fail if labels were remembered between
    // calls.
    for (const QString& tex :
        {u"\\begin{equation}a\\label{x}\\end{equation}"_s, u"\\begin{equation}b\\label{x}\\end{equation}"_s})
        EXPECT_EQ(typeset(*services.math, tex).state, ScriptService::State::ready) << tex.toStdString();
}

TEST(MathScriptTest, DefinitionsDoNotOutliveTheirFormula)
{
    struct Case {
        QString definition;
        QString use; // typeset before and after the definition, written differently each time
    };
    // The first two cases define new names, while the third redefines the existing `\alpha`. A
    // leak would turn the later `\alpha + 3` into a beta and change its output.
    const Case cases[] = {
        {u"\\def\\tarnwickMacro{1} \\tarnwickMacro"_s, u"\\tarnwickMacro + 1"_s},
        {u"\\newcommand{\\tarnwickOther}{2} \\tarnwickOther"_s, u"\\tarnwickOther + 2"_s},
        {u"\\renewcommand{\\alpha}{\\beta} \\alpha"_s, u"\\alpha + 3"_s},
    };
    const MarkdownServices services = test::markdownTestServices();
    ScriptService& math = *services.math;
    for (const Case& c : cases) {
        const ScriptService::Result before = typeset(math, c.use);
        ASSERT_EQ(before.state, ScriptService::State::ready) << c.use.toStdString();
        ASSERT_EQ(typeset(math, c.definition).state, ScriptService::State::ready) << c.definition.toStdString();
        // Extra spaces make a new call that typesets the same.
        const ScriptService::Result after = typeset(math, c.use + u"  "_s);
        EXPECT_EQ(after.state, ScriptService::State::ready) << c.use.toStdString();
        // Equal output matters as well as success, because a leaked definition could still typeset
        // without an error.
        EXPECT_EQ(after.text, before.text) << c.definition.toStdString();
    }
}

} // namespace
} // namespace tarnwick
