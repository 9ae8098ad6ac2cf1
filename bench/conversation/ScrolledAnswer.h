#pragma once

#include "ProcessFigures.h"
#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/rendering/MarkdownServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace tarnwick::bench {

inline double millisecondsOf(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Runs the event loop until `view` has laid in everything and two passes found nothing left to do,
// calling `afterPass` after each; the longest pass, in milliseconds.
inline double settleEventLoop(const AssistantMarkdownContentView& view, const std::function<void()>& afterPass = {})
{
    double longest = 0;
    for (int idle = 0; idle < 2;) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents();
        if (afterPass)
            afterPass();
        longest = std::max(longest, millisecondsOf(pass));
        idle = view.rendersMore() ? 0 : idle + 1;
    }
    return longest;
}

// An answer view in a scroll area that either stays where the reader left it or follows the end
// of the answer.
class ScrolledAnswer {
public:
    enum class Scrolling { atRest, following };

    explicit ScrolledAnswer(const MarkdownServices& services, Scrolling scrolling = Scrolling::atRest)
        : m_view(new AssistantMarkdownContentView(services)),
          m_scrolling(scrolling)
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(m_view);
        layout->addStretch();
        m_area.setWidget(content);
        m_area.setWidgetResizable(true);
        m_area.resize(660, 480);
        m_area.show();
        settle();
    }

    AssistantMarkdownContentView& view() { return *m_view; }
    QScrollArea& area() { return m_area; }

    // Runs the event loop until nothing is left to do; the longest pass, in milliseconds.
    double settle()
    {
        return settleEventLoop(*m_view, [this] {
            if (m_scrolling == Scrolling::following)
                m_area.verticalScrollBar()->setValue(m_area.verticalScrollBar()->maximum());
        });
    }

private:
    QScrollArea m_area;
    AssistantMarkdownContentView* m_view;
    Scrolling m_scrolling;
};

struct StreamFigures {
    double median = 0; // of every update, in milliseconds
    double firstQuarter = 0; // median update of the first quarter
    double lastQuarter = 0;
    double longestBlock = 0; // the longest single event-loop block
};

// Streams `answer` in steps of `step` characters through `show`, which shows a text and answers
// the longest event-loop block that took; each update is timed with the layout and painting it causes.
inline StreamFigures timedSteps(
    const QString& answer, qsizetype step, const std::function<double(const QString&)>& show)
{
    std::vector<double> updates;
    double longest = 0;
    for (qsizetype length = step; length < answer.size() + step; length += step) {
        // Made before the timer starts: copying the text so far is not the view's work.
        const QString text = answer.left(length);
        QElapsedTimer timer;
        timer.start();
        longest = std::max(longest, show(text));
        updates.push_back(millisecondsOf(timer));
    }
    const auto quarter = static_cast<std::ptrdiff_t>(updates.size() / 4);
    return {median(updates), median({updates.begin(), updates.begin() + quarter}),
        median({updates.end() - quarter, updates.end()}), longest};
}

// Streams `answer` in steps of `step` characters into a new scrolled answer.
inline StreamFigures streamInSteps(
    const MarkdownServices& services, const QString& answer, qsizetype step, ScrolledAnswer::Scrolling scrolling)
{
    ScrolledAnswer shown(services, scrolling);
    return timedSteps(answer, step, [&shown](const QString& text) {
        QElapsedTimer update;
        update.start();
        shown.view().update(text, 13);
        const double updated = millisecondsOf(update);
        return std::max(updated, shown.settle());
    });
}

} // namespace tarnwick::bench
