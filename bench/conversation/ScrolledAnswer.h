#pragma once

#include "conversation/markdown/AssistantMarkdownContentView.h"
#include "conversation/markdown/MarkdownServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnwick::bench {

inline double millisecondsOf(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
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
        double longest = 0;
        for (int idle = 0; idle < 2;) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents();
            if (m_scrolling == Scrolling::following)
                m_area.verticalScrollBar()->setValue(m_area.verticalScrollBar()->maximum());
            longest = std::max(longest, millisecondsOf(pass));
            idle = m_view->rendersMore() ? 0 : idle + 1;
        }
        return longest;
    }

private:
    QScrollArea m_area;
    AssistantMarkdownContentView* m_view;
    Scrolling m_scrolling;
};

} // namespace tarnwick::bench
