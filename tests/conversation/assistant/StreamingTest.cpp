#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/RunTask.h"
#include "support/StreamingAnswer.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

TEST(StreamingTest, OpenFenceNeverShowsItsMarkers)
{
    const QString answer = test::streamingAnswer(20'000);
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(600, 1);
    for (qsizetype length = 200; length < answer.size() + 200; length += 200) {
        const QString shown = answer.left(length);
        view.update(shown, 13);
        // Markers may show only while the opening line itself is still arriving.
        const qsizetype lastLineStart = shown.lastIndexOf(u'\n') + 1;
        const bool openingLineArriving = shown.sliced(lastLineStart).startsWith(u'`');
        if (!openingLineArriving) {
            ASSERT_FALSE(view.document()->toPlainText().contains(u"```"_s)) << "after " << length << " characters";
        }
    }
    EXPECT_EQ(view.rawText(), answer);
}

TEST(StreamingTest, AGrowingAnswerIsCopiedOnlyByWhatItAdds)
{
    const QString answer = test::streamingAnswer(20'000);
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(600, 1);
    QString streamed;
    for (qsizetype length = 500; length < answer.size() + 500; length += 500) {
        streamed += QStringView(answer).sliced(streamed.size(), std::min(length, answer.size()) - streamed.size());
        view.update(streamed, 13);
        // Neither the view's copy nor the answer is held anywhere else: each grows in place.
        ASSERT_TRUE(view.rawText().isDetached()) << "after " << length << " characters";
        ASSERT_TRUE(streamed.isDetached()) << "after " << length << " characters";
    }
    EXPECT_EQ(view.rawText(), answer);
}

TEST(StreamingTest, SelectionSurvivesLaterRendersOfAFinishedAnswer)
{
    const QString answer = u"Some text with math $x^2$ and a block:\n\n```python\nprint(1)\n```\n"_s;
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(500, 1);
    view.update(answer, 13);
    QTextCursor selection(view.document());
    selection.setPosition(5);
    selection.setPosition(14, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    const QString selected = view.textCursor().selectedText();
    ASSERT_EQ(selected, u"text with"_s);
    // The surface renders again: same text, same size, then the formula and highlighting arrive.
    for (int i = 0; i < 3; ++i)
        view.update(answer, 13);
    test::spinUntil([&] { return test::imageFormats(*view.document(), true).size() == 1; }, test::mathLiveness);
    EXPECT_EQ(view.textCursor().selectedText(), selected);
}

// Script bundles that count their calls; the option "count" answers with the number so far.
void writeCountingScripts(const QDir& directory)
{
    for (const auto& [file, function] : {std::pair {u"tarnwick-math.js"_s, u"tarnwickTeXToSVG"_s},
             std::pair {u"tarnwick-highlight.js"_s, u"tarnwickHighlight"_s}}) {
        QFile script(directory.filePath(file));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(u"var calls = 0;\nfunction %1(text, option) {\n"
                     "    calls += 1;\n    return option === 'count' ? String(calls) : null;\n}\n"_s.arg(function)
                         .toUtf8());
    }
}

// Calls made so far, this count included; queued calls run first.
int callsMade(ScriptService& service)
{
    ScriptService::Result result;
    test::spinUntil(
        [&] { return (result = service.lookup(u"probe"_s, u"count"_s)).state != ScriptService::State::pending; },
        test::mathLiveness);
    return result.text.toInt();
}

TEST(StreamingTest, StillOpenBlocksAskForNothingUntilTheyClose)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    writeCountingScripts(QDir(directory.path()));
    MarkdownServices services = MarkdownServices::make(directory.path());
    // Without a reader, so that the counting call's text comes through.
    services.highlighter = std::make_shared<ScriptService>(
        QDir(directory.path()).filePath(u"tarnwick-highlight.js"_s), u"tarnwickHighlight"_s);
    AssistantMarkdownContentView view(services);
    view.resize(600, 1);
    QString answer = u"Some code:\n\n```python\n"_s;
    for (int line = 0; line < 300; ++line) {
        answer += u"print(%1)\n"_s.arg(line);
        view.update(answer, 13);
    }
    answer += u"```\n\nA formula:\n\n$$\n"_s;
    view.update(answer, 13);
    for (int term = 0; term < 300; ++term) {
        answer += u"x_{%1} +\n"_s.arg(term);
        view.update(answer, 13);
    }
    answer += u"$$\n"_s;
    view.update(answer, 13);
    // One call for each finished block, and the counting call itself.
    EXPECT_EQ(callsMade(*services.highlighter), 2);
    EXPECT_EQ(callsMade(*services.math), 2);
}

} // namespace
} // namespace tarnwick
