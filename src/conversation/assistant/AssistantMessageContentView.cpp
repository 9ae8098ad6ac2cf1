#include "conversation/assistant/AssistantMessageContentView.h"

#include "conversation/assistant/AssistantActivityView.h"
#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QEvent>

#include <cmath>

namespace tarnwick {

namespace {

// A view leaves right away and is deleted once the event loop is back; the pointer forgets it.
template <typename View> void discard(QPointer<View>& pointer)
{
    QWidget* view = pointer;
    pointer = nullptr;
    if (!view)
        return;
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

} // namespace

AssistantMessageContentView::AssistantMessageContentView(
    MarkdownServices services, std::function<bool()> reducesMotion, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_reducesMotion(std::move(reducesMotion))
{
    setObjectName(QStringLiteral("assistantContentView"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

AssistantMarkdownContentView* AssistantMessageContentView::markdownView() const
{
    return m_markdownView;
}

AssistantActivityView* AssistantMessageContentView::activityView() const
{
    return m_activityView;
}

void AssistantMessageContentView::showActivity(const QString& headline, ChromeColour textColour)
{
    AssistantActivityView* activity = m_activityView;
    if (!activity) {
        const bool animated = !(m_reducesMotion && m_reducesMotion());
        activity = new AssistantActivityView(animated, this);
        m_activityView = activity;
    }
    activity->setActivityTextColour(textColour);
    activity->setHeadline(headline);
    if (m_mode == Mode(Activity {headline}))
        return;
    discard(m_markdownView);
    replaceContent(activity);
    m_mode = Activity {headline};
}

void AssistantMessageContentView::showMarkdown(const QString& rawText, qreal fontSize, bool complete)
{
    AssistantMarkdownContentView* markdown = m_markdownView;
    if (!markdown) {
        markdown = new AssistantMarkdownContentView(m_services, this);
        // The answer lies on the surface, not on a text field's base colour.
        markdown->viewport()->setAutoFillBackground(false);
        m_markdownView = markdown;
    }
    discard(m_activityView);
    // Once complete, the answer view takes the text as it is now, to hold instead of its own copy.
    const bool completes = complete && !markdown->isAnswerComplete();
    // Before a new text: the block it leaves open is laid in once, as it is to show.
    markdown->setAnswerComplete(complete);
    // The answer view keeps the text: holding it here too would make the conversation copy a
    // growing answer whole at its next delta.
    const bool sameText = std::holds_alternative<Text>(m_mode) && markdown->rawText() == rawText;
    if (!sameText || completes || std::abs(markdown->fontSize() - fontSize) > 0.01)
        markdown->update(rawText, fontSize);
    replaceContent(markdown);
    m_mode = Text {};
}

void AssistantMessageContentView::replaceContent(QWidget* view)
{
    // The same view again: it reports its own size changes.
    if (m_content == view)
        return;
    m_content = view;
    placeContent();
    view->show();
    updateGeometry();
}

void AssistantMessageContentView::placeContent()
{
    if (QWidget* content = m_content)
        content->setGeometry(0, 0, width(), sizeHint().height());
}

QSize AssistantMessageContentView::sizeHint() const
{
    // The answer's measured height, or what the activity asks for; 1 while nothing shows.
    const QWidget* content = m_content;
    const int height = content ? content->sizeHint().height() : 1;
    return {0, std::max(1, height)};
}

QSize AssistantMessageContentView::minimumSizeHint() const
{
    return sizeHint();
}

bool AssistantMessageContentView::event(QEvent* event)
{
    // The shown view's size changed: this view's size follows.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeContent();
    }
    return QWidget::event(event);
}

void AssistantMessageContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

} // namespace tarnwick
