// Pictures of every row kind in a light and a dark palette, for a person to look at.
#include "TranscriptTestSupport.h"

#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/quota/QuotaExceededCard.h"
#include "conversation/rows/MessageRows.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using ::test::Theme;

constexpr int surfaceWidth = 420;

// Has one of each: heading, bold, italic and inline code, a numbered list, an aligned table and a
// code block. The streaming test cuts it at the table's header row, so a change to that row has to
// be made there too.
const QString answerText = uR"(## Reading the chart
The screenshot shows **quarterly revenue** by region. Three things stand out:

1. *North* grew fastest, ahead of the rest.
2. `South` stayed flat.
3. The total rose by about a fifth.

| Region | Q1 | Q2 |
|:-------|---:|---:|
| North  | 120 | 168 |
| South  | 95 | 96 |

```python
growth = (q2 - q1) / q1
print(f"{growth:.0%}")
```
)"_s;

// The surface owns the transcript once the layout has taken it in, so the plain pointer is good
// for as long as the surface lives.
struct Picture {
    std::unique_ptr<MainWindowBackgroundView> surface;
    ConversationTranscriptView* transcript;
};

Picture transcriptOnSurface(int topInset)
{
    Picture picture {std::make_unique<MainWindowBackgroundView>(), nullptr};
    auto* layout = new QVBoxLayout(picture.surface.get());
    layout->setContentsMargins(0, 0, 0, 0);
    picture.transcript = new ConversationTranscriptView(topInset, test::transcriptServices());
    layout->addWidget(picture.transcript);
    // The height is provisional: fitToRows replaces it once the rows exist.
    picture.surface->resize(surfaceWidth, 1600);
    picture.surface->show();
    return picture;
}

// Shrinks the surface to the rows, so the picture shows all of them and nothing more.
void fitToRows(Picture& picture)
{
    // Row geometry is read just below, so the rows have to be laid out first. The list must have
    // at least one row.
    picture.transcript->layoutMessageList();
    const QList<QWidget*> rows = picture.transcript->rows();
    // QRect::bottom() is the last pixel inside the row, hence the 1: a last row at y 500 with
    // height 40 has bottom 539 and ends at 540, and the list inset follows.
    const int height = rows.constLast()->geometry().bottom() + 1 + ConversationTranscriptView::messageListInset;
    picture.surface->resize(surfaceWidth, std::max(height, ConversationTranscriptView::minimumListHeight));
    // Lets the layout hand the new size to the transcript before the rows are placed again in it.
    QCoreApplication::processEvents();
    picture.transcript->layoutMessageList();
}

ChatViewState everyRowKind()
{
    const ConversationAttachment screenshot = test::imageAttachment(QSize(1000, 500));
    // Unlike the screenshot it has no pixel size, so its row has no dimensions to go by.
    const ConversationAttachment pending = test::imageAttachment(std::nullopt);
    const ConversationAttachment report = test::fileAttachment(
        u"Quarterly revenue report with a rather long name, final version.pdf"_s, u"application/pdf"_s, 1'234'567);
    const ConversationAttachment makefile = test::fileAttachment(u"Makefile"_s, u"text/x-makefile"_s, 812);
    // The answer is empty and is kept in a variable because the activity below is filed under its
    // id.
    const ConversationMessage thinking = test::assistantMessage(QString());
    ChatViewState state = test::stateWith(
        {
            test::attachmentMessage(screenshot),
            test::userMessage(u"What does this chart say?"_s),
            test::assistantMessage(answerText),
            test::attachmentMessage(report),
            test::attachmentMessage(makefile),
            test::attachmentMessage(pending),
            test::userMessage(u"Compare it with the report, please.\nKeep it short: <b>two</b> lines."_s),
            thinking,
        },
        {screenshot, pending, report, makefile});
    state.assistantActivities.insert(thinking.id, AssistantActivity {u"Searching the web"_s});
    // Repeating the 64-character paragraph 40 times gives a body of over 2,500 characters with
    // markup in it, as a failing proxy might return.
    state.errorMessage
        = u"Tarnwick request failed with HTTP 502: <html><head><title>502 Bad Gateway</title></head><body>"_s
        + QString(u"<p>upstream connect error or disconnect/reset before headers</p>"_s).repeated(40);
    return state;
}

class TranscriptPictures : public testing::TestWithParam<Theme> { };

TEST_P(TranscriptPictures, EveryRowKind)
{
    ::test::applyTheme(GetParam());
    Picture picture = transcriptOnSurface(ConversationTranscriptView::mainWindowTopInset);
    picture.transcript->rebuildMessages(everyRowKind(), 13);
    // The resources have to be in before fitting, since what they add can change the row heights.
    // Fitting resizes the view, so the second wait covers work which that sets off.
    ASSERT_TRUE(test::waitForAnswerResources(*picture.transcript));
    fitToRows(picture);
    ASSERT_TRUE(test::waitForAnswerResources(*picture.transcript));
    EXPECT_FALSE(::test::saveWidgetPicture(*picture.surface).isEmpty());
}

TEST_P(TranscriptPictures, OverlayTopInsetAndStreamingAnswer)
{
    ::test::applyTheme(GetParam());
    auto surface = std::make_unique<OverlayBackgroundView>();
    auto* layout = new QVBoxLayout(surface.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* transcript
        = new ConversationTranscriptView(ConversationTranscriptView::overlayTopInset, test::transcriptServices());
    layout->addWidget(transcript);
    surface->resize(390, 300);
    surface->show();
    // Ends the answer right before the table. If the header text were not found, indexOf would
    // give -1 and left would return the whole answer, without failing the test.
    const ConversationMessage streaming = test::assistantMessage(answerText.left(answerText.indexOf(u"| Region"_s)));
    ChatViewState state = test::stateWith({test::userMessage(u"Explain the chart"_s), streaming});
    state.isResponding = true;
    // The flag alone does not say which message is growing; the id does.
    state.respondingMessageID = streaming.id;
    transcript->rebuildMessages(state, 13);
    ASSERT_TRUE(test::waitForAnswerResources(*transcript));
    EXPECT_FALSE(::test::saveWidgetPicture(*surface).isEmpty());
}

TEST_P(TranscriptPictures, CaptureInThePrivateFolderIsANotice)
{
    ::test::applyTheme(GetParam());
    Picture picture = transcriptOnSurface(ConversationTranscriptView::mainWindowTopInset);
    const ConversationAttachment screenshot = test::imageAttachment(QSize(1000, 500));
    ChatViewState state = test::stateWith({test::attachmentMessage(screenshot)}, {screenshot});
    state.noticeMessage = u"The selected screenshot folder and Desktop are unavailable. Saving screenshots to a "
                          "private folder instead."_s;
    picture.transcript->rebuildMessages(state, 13);
    // No wait for resources is needed: the state holds no answer.
    fitToRows(picture);
    EXPECT_FALSE(::test::saveWidgetPicture(*picture.surface).isEmpty());
}

TEST_P(TranscriptPictures, QuotaCardInEveryStatus)
{
    ::test::applyTheme(GetParam());
    MainWindowBackgroundView surface;
    auto* layout = new QVBoxLayout(&surface);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    // Four statuses for two tiers make eight cards, stacked in one picture.
    const QuotaActionStatus statuses[] = {QuotaActionStatus::idle(), QuotaActionStatus::opening(),
        QuotaActionStatus::completed(u"Finish signing in in your browser, then try again."_s),
        QuotaActionStatus::failed(
            u"Couldn't open the sign-up page because the browser could not be started on this desktop."_s)};
    for (const char16_t* tier : {u"anonymous", u"pro"}) {
        TarnwickQuotaSnapshot quota;
        quota.tier = QString::fromUtf16(tier);
        for (const QuotaActionStatus& status : statuses) {
            layout->addWidget(
                MessageRows::alignedRow(new QuotaExceededCardView(QuotaExceededNotice {quota}, status, {}),
                    RowAlignment::leading, MessageRows::maxMessageWidthFraction));
        }
    }
    // Wrapped text makes the height depend on the width, so it is asked from the layout once all
    // cards are in. Margins and spacing are included.
    surface.resize(surfaceWidth, surface.heightForWidth(surfaceWidth));
    surface.show();
    EXPECT_FALSE(::test::saveWidgetPicture(surface).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Themes, TranscriptPictures, testing::Values(Theme::light, Theme::dark, Theme::breezeDark), test::PrintedName());

} // namespace
} // namespace tarnwick
