// The first answer after a start streams in before the highlighter's engine is up, so the colours
// of its code arrive after the text below the code: they must reach the screen when they arrive.
#include "TranscriptTestSupport.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

constexpr int liveness = 20'000;

const QString code = u"Here it is:\n\n```python\ndef greet(name):\n    return f\"Hello, {name}\"\n```"_s;
const QString afterCode = u"\n\nCall it with your name."_s;

// Pixels of clearly coloured ink (not the greys of plain code, its box or the text).
int colouredPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.hsvSaturationF() > 0.35 && colour.valueF() > 0.2)
                ++count;
        }
    }
    return count;
}

class FirstAnswerColours : public testing::TestWithParam<::test::Theme> {
protected:
    void SetUp() override
    {
        ::test::applyTheme(GetParam());
        // New services: no engine has started yet, as after a start of the application.
        m_transcript = std::make_unique<ConversationTranscriptView>(
            ConversationTranscriptView::mainWindowTopInset, transcriptServices());
        m_transcript->resize(420, 360);
        m_transcript->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_transcript.get()));
    }

    void TearDown() override { ::test::applyTheme(::test::Theme::light); }

    // Shows the conversation with the answer at `text`, still streaming or complete, and paints.
    void showAnswer(const QString& text, bool streaming)
    {
        ChatViewState state = m_state;
        state.session->messages.back().text = text;
        if (streaming)
            state.respondingMessageID = state.session->messages.back().id;
        state.isResponding = streaming;
        state.isBusy = streaming;
        m_transcript->rebuildMessages(state, 13);
        QCoreApplication::processEvents();
    }

    // What the screen shows of `view`.
    QImage shownPixels(const QWidget& view) const
    {
        const QRect area(view.mapTo(m_transcript.get(), QPoint(0, 0)), view.size());
        return m_transcript->screen()
            ->grabWindow(m_transcript->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    AssistantMarkdownContentView* answerView() const
    {
        return m_transcript->findChild<AssistantMarkdownContentView*>();
    }

    ChatViewState m_state = stateWith({userMessage(u"Write a greeting function."_s), assistantMessage({})});
    std::unique_ptr<ConversationTranscriptView> m_transcript;
};

TEST_P(FirstAnswerColours, ArePaintedWhenTheyArriveWithoutAnyOtherEvent)
{
    showAnswer(code, true);
    showAnswer(code + afterCode, true);
    showAnswer(code + afterCode, false);
    AssistantMarkdownContentView* view = answerView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->awaitsResources()) << "the highlighting came before the text below the code";

    // Only the event loop runs: no resize, no new state, no repaint asked for by the test.
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->awaitsResources() && !view->rendersMore(); }, liveness));
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();

    const QImage shown = shownPixels(*view);
    ::test::savePicture(shown);
    m_transcript->repaint();
    const QImage redrawn = shownPixels(*view);
    EXPECT_GT(colouredPixels(redrawn), 20) << "the code has colours";
    EXPECT_EQ(colouredPixels(shown), colouredPixels(redrawn)) << "the screen showed them before any redraw";
    EXPECT_EQ(shown, redrawn);
}

INSTANTIATE_TEST_SUITE_P(
    Themes, FirstAnswerColours, testing::Values(::test::Theme::light, ::test::Theme::dark), PrintedName());

} // namespace
} // namespace tarnwick::test
