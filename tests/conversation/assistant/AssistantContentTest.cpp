/*
 * Drives the content view of an assistant message through its states: empty at first, then either
 * an activity headline with dots or rendered Markdown. The fixture makes a new view for each test
 * and answers its question about reduced motion from a flag the test can change. Pointers to the
 * inner views show whether a call kept a view or replaced it, and the document's revision shows
 * whether text was laid in again. A last test, without the fixture, saves pictures of the activity
 * view in both themes.
 */
#include "conversation/assistant/AssistantActivityView.h"
#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "conversation/assistant/AssistantMessageContentView.h"
#include "conversation/text/WrappingLabel.h"
#include "support/QtPrinters.h"
#include "support/WidgetPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

MarkdownServices services()
{
    // The path is relative to the folder of the test program, so the application object must exist
    // before this is called. Each call makes services of its own.
    return MarkdownServices::make(QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/tarnwick"_s));
}

class AssistantContent : public testing::Test {
protected:
    void SetUp() override
    {
        // The view gets a callback, not a value, so a test can still change the flag after SetUp.
        m_view = std::make_unique<AssistantMessageContentView>(services(), [this] { return m_reducesMotion; });
        m_view->resize(360, 40);
        m_view->show();
    }

    bool m_reducesMotion = true;
    // Declared after the flag and so destroyed before it: the callback cannot read a flag that is
    // gone.
    std::unique_ptr<AssistantMessageContentView> m_view;
};

TEST_F(AssistantContent, ShowsNothingAndIsOnePixelHighAtFirst)
{
    EXPECT_EQ(m_view->sizeHint().height(), 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(m_view->currentMode()));
    EXPECT_EQ(m_view->markdownView(), nullptr);
    EXPECT_EQ(m_view->activityView(), nullptr);
}

TEST_F(AssistantContent, TheSameHeadlineAgainKeepsTheViewButRefreshesItsColourAndLabel)
{
    m_view->showActivity(u"Thinking"_s, SemanticColour::label);
    AssistantActivityView* activity = m_view->activityView();
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->parentWidget(), m_view.get());
    EXPECT_GT(m_view->sizeHint().height(), 1);
    m_view->showActivity(u"Thinking"_s, SemanticColour::systemRed);
    // The same pointer proves that the view was kept; the colours below prove that the call still
    // had an effect. Headline and dots take the same colour at different opacities, 0.86 and 0.44.
    EXPECT_EQ(m_view->activityView(), activity);
    EXPECT_EQ(activity->headlineLabel().colour(), ChromeColour(SemanticColour::systemRed, 0.86));
    EXPECT_EQ(activity->dotsView().colour(), ChromeColour(SemanticColour::systemRed, 0.44));
    m_view->showActivity(u"Searching the web"_s, SemanticColour::label);
    EXPECT_EQ(m_view->activityView(), activity);
    EXPECT_EQ(activity->headline(), u"Searching the web"_s);
}

TEST_F(AssistantContent, TheHeadlineIsLowerCasedOnlyForAccessibility)
{
    m_view->showActivity(u"Searching The Web"_s, SemanticColour::label);
    const WrappingLabel& label = m_view->activityView()->headlineLabel();
    EXPECT_EQ(label.text(), u"Searching The Web"_s);
    EXPECT_EQ(label.accessibleName(), u"Assistant is searching the web"_s);
}

TEST_F(AssistantContent, MarkdownIsRenderedAgainOnlyForANewTextOrFontSize)
{
    m_view->showMarkdown(u"Hello **there**"_s, 13, false);
    AssistantMarkdownContentView* markdown = m_view->markdownView();
    ASSERT_NE(markdown, nullptr);
    const QTextDocument* document = markdown->document();
    // A QTextDocument raises its revision when it is edited, so an unchanged number means that the
    // text was not laid in again.
    const int revision = document->revision();
    m_view->showMarkdown(u"Hello **there**"_s, 13.01, false);
    EXPECT_EQ(document->revision(), revision);
    // A step of 0.01 is too small to count and the view keeps 13. The next call is therefore
    // compared with 13 again, and its 0.02 is taken over.
    EXPECT_EQ(markdown->fontSize(), 13);
    m_view->showMarkdown(u"Hello **there**"_s, 13.02, false);
    EXPECT_DOUBLE_EQ(markdown->fontSize(), 13.02);
    // Fonts come in whole pixels: 13.02 draws as 13 did, so nothing is laid in again.
    EXPECT_EQ(document->revision(), revision);
    m_view->showMarkdown(u"Hello **there**"_s, 14, false);
    EXPECT_NE(document->revision(), revision);
    m_view->showMarkdown(u"Hello **there**, again"_s, 14, false);
    EXPECT_EQ(markdown->rawText(), u"Hello **there**, again"_s);
    EXPECT_EQ(m_view->markdownView(), markdown);
}

TEST_F(AssistantContent, TheMarkdownViewLearnsWhenTheAnswerIsComplete)
{
    // A row made for an answer that has ended shows it complete from the start.
    AssistantMessageContentView loaded(services(), [] { return true; });
    loaded.showMarkdown(u"Done."_s, 13, true);
    ASSERT_NE(loaded.markdownView(), nullptr);
    EXPECT_TRUE(loaded.markdownView()->isAnswerComplete());

    m_view->showMarkdown(u"Still "_s, 13, false);
    AssistantMarkdownContentView* markdown = m_view->markdownView();
    ASSERT_NE(markdown, nullptr);
    EXPECT_FALSE(markdown->isAnswerComplete());
    m_view->showMarkdown(u"Still going."_s, 13, false);
    EXPECT_FALSE(markdown->isAnswerComplete());
    // Taken after the last change of text, so that only completing the answer could still alter
    // it.
    const int revision = markdown->document()->revision();
    // Nothing was left open: completing it lays nothing in again.
    m_view->showMarkdown(u"Still going."_s, 13, true);
    EXPECT_TRUE(markdown->isAnswerComplete());
    EXPECT_EQ(markdown->document()->revision(), revision);
    EXPECT_EQ(m_view->markdownView(), markdown);
}

TEST_F(AssistantContent, SwitchingKindsMakesANewActivityViewEachTime)
{
    m_view->showActivity(u"Thinking"_s, SemanticColour::label);
    // A QPointer turns null when its object is deleted, which lets the test see the old view go.
    const QPointer<AssistantActivityView> first = m_view->activityView();
    m_view->showMarkdown(u"Text"_s, 13, false);
    EXPECT_EQ(m_view->activityView(), nullptr);
    ASSERT_NE(m_view->markdownView(), nullptr);
    EXPECT_EQ(m_view->sizeHint().height(), m_view->markdownView()->sizeHint().height());
    m_view->showActivity(u"Retrying"_s, SemanticColour::label);
    EXPECT_EQ(m_view->markdownView(), nullptr);
    ASSERT_NE(m_view->activityView(), nullptr);
    // The old view still awaits its deferred deletion here, so its address cannot have been given
    // to the new one.
    EXPECT_NE(m_view->activityView(), first.data());
    // Deferred deletions wait for the event loop. Delivering them now lets the old views go before
    // the check for null and the count of children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // Only one view is ever inside.
    EXPECT_EQ(m_view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(AssistantContent, TheDotsBounceUnlessTheDesktopAsksForReducedMotion)
{
    // Set before showActivity, because the activity view and its dots are made there.
    m_reducesMotion = false;
    m_view->showActivity(u"Thinking"_s, SemanticColour::label);
    const ActivityDotsView& moving = m_view->activityView()->dotsView();
    EXPECT_TRUE(moving.isAnimating());
    // Waits for the first dot to be more than halfway up; at rest all the lifts are equal and the
    // comparison below would show no lead.
    ASSERT_TRUE(QTest::qWaitFor([&moving] { return moving.dotLifts()[0] > 0.5; }, 2000));
    // One after another: the first dot is ahead of the others.
    const auto lifts = moving.dotLifts();
    EXPECT_NE(lifts[0], lifts[2]);

    m_reducesMotion = true;
    // Showing Markdown in between drops the activity view. Without it the next showActivity would
    // keep the moving dots instead of making a view under the new setting. The reference to the
    // old dots must not be used from here on.
    m_view->showMarkdown(u"Text"_s, 13, false);
    m_view->showActivity(u"Thinking"_s, SemanticColour::label);
    const ActivityDotsView& still = m_view->activityView()->dotsView();
    EXPECT_FALSE(still.isAnimating());
    // Gives dots that move against the setting time to leave their resting place.
    QTest::qWait(100);
    EXPECT_EQ(still.dotLifts(), (std::array<qreal, 3> {0, 0, 0}));
}

TEST(AssistantActivityPictures, DotsAndHeadline)
{
    for (const ::test::Theme theme : {::test::Theme::light, ::test::Theme::dark}) {
        ::test::applyTheme(theme);
        QWidget surface;
        surface.setAutoFillBackground(true);
        surface.resize(240, 30);
        // The surface owns the view and deletes it at the end of each round.
        auto* activity = new AssistantActivityView(false, &surface);
        activity->setHeadline(u"Searching the web for the latest figures"_s);
        activity->setGeometry(10, 5, 220, 20);
        surface.show();
        EXPECT_FALSE(
            ::test::saveWidgetPicture(surface, theme == ::test::Theme::light ? u"light"_s : u"dark"_s).isEmpty());
        // The headline is too long for a view 220 pixels wide, so the displayed text must end in
        // an ellipsis.
        EXPECT_TRUE(activity->headlineLabel().displayedText().endsWith(u'\u2026'));
    }
}

} // namespace
} // namespace tarnwick
