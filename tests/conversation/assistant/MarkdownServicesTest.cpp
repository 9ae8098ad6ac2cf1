#include "MarkdownTestSupport.h"
#include "support/Alive.h"
#include "support/RunTask.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/rendering/MarkdownServices.h"
#include "markdown/scripts/HighlightedCode.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

TEST(MarkdownServicesTest, SharedSetEndsWhenTheApplicationQuits)
{
    const std::weak_ptr<ScriptService> math = MarkdownServices::shared(AssistantMarkdownContentView::anyOnScreen).math;
    const std::weak_ptr<ImageLoader> images
        = MarkdownServices::shared(AssistantMarkdownContentView::anyOnScreen).images;
    ASSERT_FALSE(math.expired());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(math.expired());
    EXPECT_TRUE(images.expired());
    // Asked for again, there is a new set.
    EXPECT_NE(MarkdownServices::shared(AssistantMarkdownContentView::anyOnScreen).math, nullptr);
}

// About `length` characters of Python whose docstrings go on over many lines.
QString pythonWithDocstrings(qsizetype length)
{
    QString code;
    for (int function = 0; code.size() < length; ++function) {
        code += u"def step_%1(value):\n    \"\"\"Doubles the value.\n"_s.arg(function);
        for (int line = 0; line < 12; ++line)
            code += u"    It keeps the running total, line %1 of the docstring.\n"_s.arg(line);
        code += u"    \"\"\"\n    return value * 2  # twice\n\n"_s;
    }
    return code;
}

// About `length` characters of C++ with comments and raw strings over several lines.
QString cppOverLines(qsizetype length)
{
    QString code;
    for (int function = 0; code.size() < length; ++function)
        code += u"/* Doubles the value,\n   keeping the total. */\nint step_%1(int value)\n{\n"
                "    const char* text = R\"(raw\nstring %1)\";\n    return value * 2; // twice\n}\n\n"_s.arg(function);
    return code;
}

// About `length` characters of JavaScript with template literals over several lines.
QString javaScriptTemplates(qsizetype length)
{
    QString code;
    for (int line = 0; code.size() < length; ++line)
        code += u"const text%1 = `line one\nline ${value%1} two`; // noted\nlet total = text%1.length * 2;\n"_s.arg(
            line);
    return code;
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

// The scope of the innermost span over each of the first `length` characters.
std::vector<QString> scopesOf(const QList<HighlightSpan>& spans, qsizetype length)
{
    std::vector<QString> scopes(static_cast<std::size_t>(length));
    for (const HighlightSpan& span : spans) {
        for (qsizetype i = span.start; i < std::min(span.start + span.length, length); ++i)
            scopes[static_cast<std::size_t>(i)] = span.scope;
    }
    return scopes;
}

TEST(MarkdownServicesTest, LongCodeHighlightsAcrossThePiecesItGoesIn)
{
    // About 40 kB of Python: long code goes through the highlighter in pieces of a few kB, and a
    // docstring or a comment that is open where a piece ends goes on in the next.
    const QString code = pythonWithDocstrings(40'000);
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

// An answer closed while its long code is being highlighted goes without a trace: the closed view
// hears of nothing more, the highlighting goes on for whoever asks next, and services dropped in the
// middle of it end without waiting for the rest.
TEST(MarkdownServicesTest, AnswerClosedWhileItsCodeIsHighlightedGoesCleanly)
{
    auto services = std::make_unique<MarkdownServices>(test::markdownTestServices());
    const QString code = cppOverLines(400'000);
    ScriptService& highlighter = *services->highlighter;
    const auto arrived = [&](qsizetype atLeast) {
        const ScriptService::Result result = highlighter.lookup(code, u"cpp"_s);
        return result.state != ScriptService::State::pending || result.covered >= atLeast;
    };
    QPointer<AssistantMarkdownContentView> view = new AssistantMarkdownContentView(*services);
    test::alive(view).resize(600, 400);
    test::alive(view).update(u"```cpp\n"_s + code + u"```\n"_s, 13);
    test::alive(view).setAnswerComplete(true);
    // Its first part arrives and is coloured; then the answer closes.
    test::spinUntil([&] { return arrived(1); }, test::mathLiveness);
    ASSERT_EQ(highlighter.lookup(code, u"cpp"_s).state, ScriptService::State::pending);
    delete view.data();
    test::spinUntil([&] { return arrived(100'000); }, test::mathLiveness);
    EXPECT_TRUE(view.isNull());
    services.reset();
}

struct PiecesCase {
    const char* name;
    QString language;
    QString (*code)(qsizetype length);
};

using test::PrintTo;

class HighlightingInPiecesTest : public testing::TestWithParam<PiecesCase> { };

// The highlighter of this build, reading the runs, with `pieces`.
std::unique_ptr<ScriptService> highlighterIn(ScriptPieces pieces)
{
    return std::make_unique<ScriptService>(
        QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/tarnwick/tarnwick-highlight.js"_s),
        u"tarnwickHighlight"_s, std::chrono::seconds(25), readHighlightedPiece, pieces);
}

// Long code is highlighted in pieces, and what is read so far is handed on while the rest is
// highlighted: each part is the beginning of the whole, cut after a line feed, and the whole gives
// every character the scope that one call over the whole code gives it.
TEST_P(HighlightingInPiecesTest, PartsBeginTheWholeWhichScopesLikeOneCall)
{
    const QString code = GetParam().code(24'000);
    // Smaller pieces and parts than the answers use, so that short code shows several.
    const std::unique_ptr<ScriptService> inPieces = highlighterIn({2048, 8 * 1024});
    ScriptService& highlighter = *inPieces;
    struct Part {
        qsizetype covered = 0;
        QList<HighlightSpan> spans;
    };
    std::vector<Part> parts;
    const QMetaObject::Connection arrivals = QObject::connect(&highlighter, &ScriptService::resultAdvanced, [&] {
        const ScriptService::Result result = highlighter.lookup(code, GetParam().language);
        if (result.state == ScriptService::State::pending && result.value.isValid())
            parts.push_back({result.covered, result.value.value<QList<HighlightSpan>>()});
    });
    ScriptService::Result result;
    test::spinUntil(
        [&] { return (result = highlighter.lookup(code, GetParam().language)).state != ScriptService::State::pending; },
        test::mathLiveness);
    QObject::disconnect(arrivals);
    ASSERT_EQ(result.state, ScriptService::State::ready);
    const auto whole = result.value.value<QList<HighlightSpan>>();

    ASSERT_GE(parts.size(), 2U) << "about every 8 kB";
    qsizetype covered = 0;
    for (const Part& part : parts) {
        EXPECT_GT(part.covered, covered);
        covered = part.covered;
        ASSERT_LT(covered, code.size());
        EXPECT_EQ(code.at(covered - 1), u'\n');
        ASSERT_LE(part.spans.size(), whole.size());
        EXPECT_EQ(part.spans, whole.first(part.spans.size()));
        if (part.spans.size() < whole.size()) {
            EXPECT_GE(whole.at(part.spans.size()).start, covered);
        }
    }

    const std::unique_ptr<ScriptService> oneCall = highlighterIn({});
    test::spinUntil(
        [&] { return (result = oneCall->lookup(code, GetParam().language)).state != ScriptService::State::pending; },
        test::mathLiveness);
    ASSERT_EQ(result.state, ScriptService::State::ready);
    // Where the one call kept a run that a cut split in two, the character scopes are the same.
    EXPECT_EQ(scopesOf(whole, code.size()), scopesOf(result.value.value<QList<HighlightSpan>>(), code.size()));
}

INSTANTIATE_TEST_SUITE_P(Languages, HighlightingInPiecesTest,
    testing::Values(PiecesCase {"Python docstrings", u"python"_s, pythonWithDocstrings},
        PiecesCase {"C++ comments and raw strings", u"cpp"_s, cppOverLines},
        PiecesCase {"JavaScript template literals", u"javascript"_s, javaScriptTemplates}),
    test::CaseName());

} // namespace
} // namespace tarnwick
