/*
 * Typesets TeX through a real ScriptService and checks what lasts from one formula to the next and
 * what lasts after the engine is released. A lookup may first answer pending, so the tests ask
 * again while events run until the state changes. Releases are decided by an idle time and an
 * optional callback, and are counted with a signal spy that must be attached before the first
 * formula. The last test goes through ServiceResources to the drawn image.
 */
#include "MarkdownTestSupport.h"
#include "support/RunTask.h"

#include "markdown/scripts/ScriptService.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Repeats the same lookup, since the first one starts the work and a later one brings the answer.
// The last result is returned whatever its state, so callers check for ready themselves.
ScriptService::Result typeset(ScriptService& math, const QString& tex)
{
    ScriptService::Result result;
    test::spinUntil([&] { return (result = math.lookup(tex, u"display"_s)).state != ScriptService::State::pending; },
        test::mathLiveness);
    return result;
}

TEST(MathScriptTest, TheSameLabelTypesetsInEveryFormula)
{
    const MarkdownServices services = test::markdownTestServices();
    // Both formulas go to one service, so a label remembered from the first would clash with the
    // second.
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
    const Case cases[] = {
        {u"\\def\\tarnwickMacro{1} \\tarnwickMacro"_s, u"\\tarnwickMacro + 1"_s},
        {u"\\newcommand{\\tarnwickOther}{2} \\tarnwickOther"_s, u"\\tarnwickOther + 2"_s},
        {u"\\renewcommand{\\alpha}{\\beta} \\alpha"_s, u"\\alpha + 3"_s},
    };
    const MarkdownServices services = test::markdownTestServices();
    ScriptService& math = *services.math;
    for (const Case& c : cases) {
        // The use is ready even where its macro has not been defined yet, so the state alone
        // cannot show a leaked definition. The text from before is kept for comparison.
        const ScriptService::Result before = typeset(math, c.use);
        ASSERT_EQ(before.state, ScriptService::State::ready) << c.use.toStdString();
        ASSERT_EQ(typeset(math, c.definition).state, ScriptService::State::ready) << c.definition.toStdString();
        // Extra spaces make a new call that typesets the same.
        const ScriptService::Result after = typeset(math, c.use + u"  "_s);
        EXPECT_EQ(after.state, ScriptService::State::ready) << c.use.toStdString();
        EXPECT_EQ(after.text, before.text) << c.definition.toStdString();
    }
}

// A short idle time stands in for the application's minute.
constexpr std::chrono::milliseconds shortIdle {1};

// The count is the total since the spy was attached, so waiting for a second release takes 2, not
// 1.
void waitForRelease(QSignalSpy& released, qsizetype count = 1)
{
    test::spinUntil([&] { return released.size() >= count; }, test::mathLiveness);
}

TEST(MathScriptTest, AReleasedEngineStartsAgainForTheNextFormula)
{
    const MarkdownServices services = test::markdownTestServices();
    ScriptService& math = *services.math;
    QSignalSpy released(&math, &ScriptService::engineReleased);
    math.releaseEngineWhenIdle(shortIdle);
    const ScriptService::Result first = typeset(math, u"a^2"_s);
    ASSERT_EQ(first.state, ScriptService::State::ready);
    waitForRelease(released);

    // Typeset already: known without the engine.
    EXPECT_EQ(math.lookup(u"a^2"_s, u"display"_s).text, first.text);
    // This formula has not been asked for before, so its result has to come from an engine started
    // again.
    const ScriptService::Result next = typeset(math, u"\\frac{b}{c}"_s);
    ASSERT_EQ(next.state, ScriptService::State::ready);
    EXPECT_TRUE(next.text.contains(u"<svg"_s));
    waitForRelease(released, 2);
}

TEST(MathScriptTest, TheEngineStaysWhileItsResultsAreInUse)
{
    const MarkdownServices services = test::markdownTestServices();
    ScriptService& math = *services.math;
    QSignalSpy released(&math, &ScriptService::engineReleased);
    int asked = 0;
    bool inUse = true;
    // Returning true keeps the engine; the callback is then asked again after a further idle time.
    math.releaseEngineWhenIdle(shortIdle, [&] {
        ++asked;
        return inUse;
    });
    ASSERT_EQ(typeset(math, u"x"_s).state, ScriptService::State::ready);
    // Three questions show that a refusal to release does not end the idle checks.
    test::spinUntil([&] { return asked >= 3; });
    EXPECT_EQ(released.size(), 0);
    inUse = false;
    waitForRelease(released);
}

TEST(MathScriptTest, AFormulaAskedForAsTheEngineIsReleasedIsTypeset)
{
    const MarkdownServices services = test::markdownTestServices();
    ScriptService& math = *services.math;
    QSignalSpy released(&math, &ScriptService::engineReleased);
    // The next formula is asked for right after the release is decided, before the engine ends.
    int formula = 0;
    // The queued call runs only after this callback has returned false, which places the lookup
    // behind the decision. The number is raised while the call is being posted, so the first two
    // decisions ask for y_{1} and y_{2}, and later ones ask for nothing and let the engine go.
    math.releaseEngineWhenIdle(shortIdle, [&] {
        if (formula < 2)
            QMetaObject::invokeMethod(
                &math, [&math, tex = u"y_{%1}"_s.arg(++formula)] { math.lookup(tex, u"display"_s); },
                Qt::QueuedConnection);
        return false;
    });
    ASSERT_EQ(typeset(math, u"y_{0}"_s).state, ScriptService::State::ready);
    test::spinUntil([&] { return formula == 2; }, test::mathLiveness);
    for (int asked = 1; asked <= 2; ++asked)
        EXPECT_EQ(typeset(math, u"y_{%1}"_s.arg(asked)).state, ScriptService::State::ready) << asked;
    waitForRelease(released);
}

TEST(MathScriptTest, FormulasShownStayDrawableInAnyStyleOnceTheEngineIsReleased)
{
    const MarkdownServices services = test::markdownTestServices();
    QSignalSpy released(services.math.get(), &ScriptService::engineReleased);
    services.math->releaseEngineWhenIdle(shortIdle);
    ServiceResources resources(services);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(13);
    test::spinUntil(
        [&] { return resources.math(u"e^{i\\pi}"_s, true, font, Qt::black).has_value(); }, test::mathLiveness);
    waitForRelease(released);

    // A new size or colour (the reader changed the font size or the theme) draws at once.
    font.setPixelSize(20);
    // Asked once without spinning: the image must be there on the first call, though size and
    // colour are new.
    const std::optional<QImage> larger = resources.math(u"e^{i\\pi}"_s, true, font, Qt::white);
    ASSERT_TRUE(larger.has_value());
    EXPECT_FALSE(larger->isNull());
}

} // namespace
} // namespace tarnwick
