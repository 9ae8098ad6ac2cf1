#include "app/welcome/WelcomeGuideViews.h"

#include "app/settings/SettingsColours.h"
#include "app/welcome/WelcomeGuideColours.h"
#include "app/welcome/WelcomeGuideFonts.h"
#include "app/welcome/WelcomeGuideLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace tarnwick {
namespace {

constexpr int closeSymbolSide = 20;
constexpr int iconBoxRadius = 11;
constexpr int iconBoxSymbolSide = 26;
constexpr int cardRadius = 13;
constexpr qreal keycapRadius = 8;
constexpr int keycapTextInset = 6;
constexpr int markRadius = 15;
constexpr qreal markInset = 1.5;
constexpr int markSymbolSide = 36;
// The direction of the mark's gradient, counter-clockwise from the x axis with y pointing up.
constexpr qreal markGradientDegrees = 235;

// Fills a rounded rectangle and draws its border just inside the edge.
void paintRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border = {},
    qreal borderWidth = 1)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = border.isValid() ? borderWidth / 2 : 0;
    const QRectF shape = rect.adjusted(inset, inset, -inset, -inset);
    painter.setPen(border.isValid() ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius - inset, radius - inset);
}

} // namespace

WelcomeGuideRootView::WelcomeGuideRootView(QWidget* parent)
    : QWidget(parent),
      m_closeButton(new WelcomeSymbolButton({WelcomeGuideSymbol::xmark, closeSymbolSide, &secondaryLabelColour}, this))
{
    using namespace WelcomeGuideLayout;
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setFixedSize(closeButtonSide, closeButtonSide);
    m_closeButton->setToolTip(QStringLiteral("Close"));
    m_closeButton->setAccessibleName(QStringLiteral("Close Welcome Guide"));
}

void WelcomeGuideRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRounded(
        painter, rect(), WelcomeGuideLayout::cornerRadius, popoverColour(palette()), popoverOutlineColour(palette()));
}

void WelcomeGuideRootView::resizeEvent(QResizeEvent*)
{
    using namespace WelcomeGuideLayout;
    m_closeButton->move(width() - closeButtonInset - closeButtonSide, closeButtonInset);
    m_closeButton->raise();
}

void WelcomeTintedSymbol::paint(QPainter& painter, const QWidget& widget, qreal opacity) const
{
    const QRect box(QPoint(0, 0), QSize(side, side));
    painter.drawPixmap(box.translated(widget.rect().center() - box.center()),
        welcomeGuideSymbolPixmap(symbol, side, withAlpha(tint(widget.palette()), opacity), widget.devicePixelRatioF()));
}

WelcomeSymbolView::WelcomeSymbolView(WelcomeTintedSymbol symbol, QWidget* parent)
    : QWidget(parent),
      m_symbol(std::move(symbol))
{
    setFixedSize(m_symbol.side, m_symbol.side);
}

void WelcomeSymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_symbol.paint(painter, *this);
}

WelcomeSymbolButton::WelcomeSymbolButton(WelcomeTintedSymbol symbol, QWidget* parent)
    : QAbstractButton(parent),
      m_symbol(std::move(symbol))
{
    // Keys belong to the panel: it lights keycaps and knows Return and Escape.
    setFocusPolicy(Qt::NoFocus);
}

void WelcomeSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_symbol.paint(painter, *this, isDown() ? 0.6 : 1);
}

WelcomeAppMarkView::WelcomeAppMarkView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Tarnwick app mark"));
}

void WelcomeAppMarkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF shape = QRectF(rect()).adjusted(markInset, markInset, -markInset, -markInset);
    const qreal radians = markGradientDegrees * std::numbers::pi / 180;
    // Qt's y axis points down: the direction's vertical part flips.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    const qreal reach = (std::abs(direction.x()) * shape.width() + std::abs(direction.y()) * shape.height()) / 2;
    QLinearGradient gradient(shape.center() - direction * reach, shape.center() + direction * reach);
    gradient.setColorAt(0, withAlpha(systemTealColour(), 0.85));
    gradient.setColorAt(0.5, accentColour(palette()));
    gradient.setColorAt(1, systemBlueColour());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(shape, markRadius, markRadius);
    WelcomeTintedSymbol {
        WelcomeGuideSymbol::sparkles, markSymbolSide, [](const QPalette&) { return QColor(Qt::white); }}
        .paint(painter, *this);
}

WelcomeCardView::WelcomeCardView(QWidget* parent) : QWidget(parent)
{
}

void WelcomeCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRounded(painter, rect(), cardRadius, cardColour(palette()), cardBorderColour(palette()));
}

WelcomeKeycapView::WelcomeKeycapView(const QString& title, bool isHighlighted, QWidget* parent)
    : QWidget(parent),
      m_title(title),
      m_isHighlighted(isHighlighted)
{
    using namespace WelcomeGuideLayout;
    const bool isNarrow = title.size() <= 1;
    setFixedSize(isNarrow ? narrowKeycapWidth : wideKeycapWidth, keycapHeight);
    setFont(welcomeGuideFont(isNarrow ? 16 : 10, QFont::DemiBold));
    setAccessibleName(title + QStringLiteral(" key") + (isHighlighted ? QStringLiteral(" pressed") : QString()));
}

void WelcomeKeycapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor accent = accentColour(palette());
    const qreal strength = m_isHighlighted ? 0.92 : 0.14;
    paintRounded(
        painter, rect(), keycapRadius, withAlpha(accent, strength), withAlpha(accent, m_isHighlighted ? 0.92 : 0.45));
    const QRect textBox = rect().adjusted(keycapTextInset, 0, -keycapTextInset, 0);
    painter.setPen(m_isHighlighted ? QColor(Qt::white) : accent);
    painter.setFont(font());
    painter.drawText(textBox, Qt::AlignCenter, fontMetrics().elidedText(m_title, Qt::ElideRight, textBox.width()));
}

WelcomeProgressDotView::WelcomeProgressDotView(bool isActive, QWidget* parent) : QWidget(parent), m_isActive(isActive)
{
    setFixedSize(isActive ? 26 : 7, 7);
}

void WelcomeProgressDotView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor fill
        = m_isActive ? withAlpha(labelColour(palette()), 0.9) : withAlpha(secondaryLabelColour(palette()), 0.25);
    paintRounded(painter, rect(), 3.5, fill);
}

WelcomeAccentButton::WelcomeAccentButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(welcomeGuideFont(14, QFont::Bold));
    setAccessibleName(title);
}

void WelcomeAccentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal radius = height() / 2.0;
    paintRounded(painter, rect(), radius, withAlpha(accentColour(palette()), isDown() ? 0.84 : 1.0));
    painter.setPen(Qt::white);
    painter.setFont(font());
    const QRect textBox = rect().adjusted(static_cast<int>(radius / 2), 0, -static_cast<int>(radius / 2), 0);
    painter.drawText(textBox, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

WelcomeIconBox::WelcomeIconBox(WelcomeGuideSymbol symbol, Status status, QWidget* parent)
    : QWidget(parent),
      m_status(status)
{
    const int side = WelcomeGuideLayout::iconBoxSide;
    setFixedSize(side, side);
    const bool granted = status == Status::granted;
    auto* symbolView = new WelcomeSymbolView(
        {granted ? WelcomeGuideSymbol::checkmark : symbol, iconBoxSymbolSide,
            granted ? WelcomeGuideColour(&systemGreenColour) : WelcomeGuideColour(&secondaryLabelColour)},
        this);
    symbolView->move((side - iconBoxSymbolSide) / 2, (side - iconBoxSymbolSide) / 2);
}

void WelcomeIconBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor fill = m_status == Status::granted ? withAlpha(systemGreenColour(palette()), 0.16)
                                                    : withAlpha(secondaryLabelColour(palette()), 0.1);
    paintRounded(painter, rect(), iconBoxRadius, fill);
}

} // namespace tarnwick
