/*
 * Shows a row of three bouncing dots beside a one-line headline. A looping animation acts as the
 * clock: each change of its value requests a repaint, and painting works out every dot's offset
 * afresh from the animation's running time, so no position is stored per dot. The containing view
 * derives the colours of headline and dots from one given colour by scaling its alpha.
 */
#include "conversation/assistant/AssistantActivityView.h"

#include "conversation/rows/MessageRows.h"
#include "conversation/text/WrappingLabel.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace tarnwick {

namespace {

constexpr int dotCount = 3;
constexpr qreal headlineOpacity = 0.86;
constexpr qreal dotOpacity = 0.44;

ChromeColour atOpacity(ChromeColour colour, qreal opacity)
{
    // Scales the alpha rather than replacing it, so a colour that is already translucent gets
    // fainter: 0.5 becomes 0.43 for the headline.
    return {colour.semantic, colour.alpha * opacity};
}

// The lift of a dot `elapsedMs` after its own start: up in the first half, down in the second,
// each half eased in and out.
qreal liftAt(qreal elapsedMs)
{
    // A negative time means the dot's turn has not come yet. The third dot rests for the first 240
    // ms; without this check the phase would be negative.
    if (elapsedMs < 0)
        return 0;
    static const QEasingCurve easing(QEasingCurve::InOutSine);
    // At 937.5 ms the phase is 0.25 and half is 0.5, which eases to 0.5 and gives a lift of 1.25
    // pixels.
    const qreal phase = std::fmod(elapsedMs, ActivityDotsView::bounceDurationMs) / ActivityDotsView::bounceDurationMs;
    const qreal half = phase < 0.5 ? phase * 2 : (1 - phase) * 2;
    return ActivityDotsView::bounceHeight * easing.valueForProgress(half);
}

} // namespace

ActivityDotsView::ActivityDotsView(bool animated, QWidget* parent)
    : QWidget(parent),
      m_colour(atOpacity(SemanticColour::label, dotOpacity))
{
    setObjectName(QStringLiteral("dotsView"));
    setFixedSize(sizeHint());
    // Without animation m_bounce stays null, which isAnimating() checks for, so dotLifts() reports
    // every dot at rest.
    if (!animated)
        return;
    m_bounce = new QVariantAnimation(this);
    m_bounce->setStartValue(0);
    m_bounce->setEndValue(bounceDurationMs);
    m_bounce->setDuration(bounceDurationMs);
    m_bounce->setLoopCount(-1);
    connect(m_bounce, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_bounce->start();
}

void ActivityDotsView::setColour(ChromeColour colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

bool ActivityDotsView::isAnimating() const
{
    return m_bounce && m_bounce->state() == QAbstractAnimation::Running;
}

std::array<qreal, 3> ActivityDotsView::dotLifts() const
{
    std::array<qreal, 3> lifts {};
    if (!isAnimating())
        return lifts;
    const qreal elapsed = static_cast<qreal>(m_bounce->currentLoop()) * bounceDurationMs + m_bounce->currentTime();
    // Each dot runs dotDelayMs behind the one before it: at 300 ms the dots are 300, 180 and 60 ms
    // into their own bounce.
    for (std::size_t index = 0; index < lifts.size(); ++index)
        lifts[index] = liftAt(elapsed - static_cast<qreal>(index) * dotDelayMs);
    return lifts;
}

QSize ActivityDotsView::sizeHint() const
{
    // Room above and below the dots for the bounce, so the dots stay centred at rest.
    const int room = static_cast<int>(std::ceil(bounceHeight));
    // Gives 18 by 10 pixels: three dots of 4 with two gaps of 3, and 3 pixels of room on either
    // side of the 4-pixel height.
    return {dotCount * dotSize + (dotCount - 1) * dotSpacing, dotSize + 2 * room};
}

void ActivityDotsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour.resolved(palette()));
    const std::array<qreal, 3> lifts = dotLifts();
    const qreal restTop = (height() - dotSize) / 2.0;
    for (int index = 0; index < dotCount; ++index) {
        // Mirrored for right-to-left, so the dot that bounces first is the rightmost: the left
        // edges are 14, 7 and 0 instead of 0, 7 and 14.
        const qreal left = layoutDirection() == Qt::RightToLeft ? width() - (index + 1) * dotSize - index * dotSpacing
                                                                : index * (dotSize + dotSpacing);
        // The lift is subtracted because y grows downwards; at full lift the top moves from 3 to
        // 0.5, still inside the widget.
        painter.drawEllipse(QRectF(left, restTop - lifts[static_cast<std::size_t>(index)], dotSize, dotSize));
    }
}

AssistantActivityView::AssistantActivityView(bool animated, QWidget* parent)
    : QWidget(parent),
      m_dotsView(new ActivityDotsView(animated, this)),
      m_headlineLabel(new WrappingLabel(
          QString(), atOpacity(SemanticColour::label, headlineOpacity), MessageRows::systemFont(13), this))
{
    setObjectName(QStringLiteral("activityView"));
    m_headlineLabel->setObjectName(QStringLiteral("headlineLabel"));
    m_headlineLabel->setSingleLine(Qt::ElideRight);
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(7);
    stack->addWidget(m_dotsView, 0, Qt::AlignVCenter);
    stack->addWidget(m_headlineLabel, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the dots and headline stay together at the leading edge.
    stack->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AssistantActivityView::setHeadline(const QString& headline)
{
    m_headlineLabel->setText(headline);
    // Only the spoken form is lower-cased.
    m_headlineLabel->setAccessibleName(QStringLiteral("Assistant is %1").arg(headline.toLower()));
}

QString AssistantActivityView::headline() const
{
    return m_headlineLabel->text();
}

void AssistantActivityView::setActivityTextColour(ChromeColour colour)
{
    m_headlineLabel->setColour(atOpacity(colour, headlineOpacity));
    m_dotsView->setColour(atOpacity(colour, dotOpacity));
}

} // namespace tarnwick
