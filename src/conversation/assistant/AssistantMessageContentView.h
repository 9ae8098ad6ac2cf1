#pragma once

#include "conversation/chrome/ChromeColour.h"
#include "markdown/rendering/MarkdownServices.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <variant>

namespace tarnwick {

class AssistantActivityView;
class AssistantMarkdownContentView;

// The content of one answer in the transcript: while the answer has no text, its activity (the
// bouncing dots and a headline); once it has text, the rendered Markdown. It swaps its one view
// only when the kind of content changes, and renders Markdown again only when the text or the font
// size (by more than 0.01) changed, and tells it when the answer is complete. As high as what it
// shows; 1 while it shows nothing.
class AssistantMessageContentView final : public QWidget {
    Q_OBJECT

public:
    struct Activity {
        QString headline;
        friend bool operator==(const Activity&, const Activity&) = default;
    };
    // Markdown, the text being the answer view's.
    struct Text {
        friend bool operator==(const Text&, const Text&) = default;
    };
    using Mode = std::variant<std::monostate, Activity, Text>;

    // `reducesMotion` is asked whenever an activity view is made.
    AssistantMessageContentView(
        MarkdownServices services, std::function<bool()> reducesMotion, QWidget* parent = nullptr);

    void showActivity(const QString& headline, ChromeColour textColour);
    // `complete`: the answer has ended (or was stopped) and its text will not grow any more.
    void showMarkdown(const QString& rawText, qreal fontSize, bool complete);

    const Mode& currentMode() const { return m_mode; }
    // The view shown, if it is of that kind.
    AssistantMarkdownContentView* markdownView() const;
    AssistantActivityView* activityView() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void replaceContent(QWidget* view);
    void placeContent();

    MarkdownServices m_services;
    std::function<bool()> m_reducesMotion;
    Mode m_mode;
    QPointer<AssistantMarkdownContentView> m_markdownView;
    QPointer<AssistantActivityView> m_activityView;
    QPointer<QWidget> m_content;
};

} // namespace tarnwick
