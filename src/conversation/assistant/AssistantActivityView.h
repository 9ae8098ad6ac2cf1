#pragma once

#include "conversation/chrome/ChromeColour.h"

#include <QWidget>

#include <array>

class QVariantAnimation;

namespace tarnwick {

class WrappingLabel;

// Three small dots bouncing one after another. Still when the desktop asks for reduced motion.
class ActivityDotsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int dotSize = 4;
    static constexpr int dotSpacing = 3;
    static constexpr qreal bounceHeight = 2.5;
    static constexpr int bounceDurationMs = 750;
    static constexpr int dotDelayMs = 120;

    ActivityDotsView(bool animated, QWidget* parent = nullptr);

    void setColour(ChromeColour colour);
    ChromeColour colour() const { return m_colour; }
    bool isAnimating() const;
    // How far each dot is lifted now, in pixels (0 at rest, up to bounceHeight).
    std::array<qreal, 3> dotLifts() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChromeColour m_colour;
    QVariantAnimation* m_bounce = nullptr;
};

// What an answer without text shows: the dots and the activity headline ("Thinking").
class AssistantActivityView final : public QWidget {
    Q_OBJECT

public:
    // `animated`: the dots move (false when the desktop asks for reduced motion).
    explicit AssistantActivityView(bool animated, QWidget* parent = nullptr);

    void setHeadline(const QString& headline);
    QString headline() const;
    // The colour the headline (at 0.86) and the dots (at 0.44) are drawn from.
    void setActivityTextColour(ChromeColour colour);

    WrappingLabel& headlineLabel() const { return *m_headlineLabel; }
    ActivityDotsView& dotsView() const { return *m_dotsView; }

private:
    ActivityDotsView* m_dotsView;
    WrappingLabel* m_headlineLabel;
};

} // namespace tarnwick
