/*
 * Paints the guide's building blocks by hand: the popover background, cards, keycaps, icon boxes,
 * progress dots, the application's mark and the accent button. Colours are kept as semantic values
 * and resolved against the widget's palette in each paint, so a repaint is enough to follow a
 * changed palette. What a keycap, dot or icon box shows is fixed in its constructor, along with
 * its size; a different state takes a new widget.
 */
#include "app/welcome/WelcomeGuideViews.h"

#include "app/welcome/WelcomeGuideFonts.h"
#include "app/welcome/WelcomeGuideLayout.h"
#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/PaintRoundedChrome.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace tarnwick {
namespace {

constexpr qreal closeSymbolPointSize = 12;
constexpr qreal iconBoxRadius = 11;
constexpr int iconBoxSymbolSide = 26;
constexpr qreal cardRadius = 13;
constexpr qreal keycapRadius = 8;
constexpr int keycapTextInset = 6;
constexpr QSize markSize(64, 64);
constexpr qreal markRadius = 15;
constexpr qreal markInset = 1.5;
constexpr int markSymbolSide = 36;
// The direction of the mark's gradient, counter-clockwise from the x axis with y pointing up.
constexpr qreal markGradientDegrees = 235;

constexpr ChromeColour panelOutline {SemanticColour::label, 0.18};
constexpr ChromeColour cardBorder {SemanticColour::label, 0.1};
constexpr SemanticColour accent = SemanticColour::controlAccent;
constexpr SemanticColour accentFill = SemanticColour::accentFill;
constexpr SemanticColour secondaryLabel = SemanticColour::secondaryLabel;
constexpr SemanticColour systemGreen = SemanticColour::systemGreen;

// Centres the symbol in the widget: a side of 36 in the 64 pixel mark starts at (14, 14). The
// pixmap is requested for the widget's own pixel ratio, so it is sharp on a scaled screen.
void paintSymbol(QPainter& painter, const QWidget& widget, ConversationSymbol symbol, int side, const QColor& tint)
{
    const QRect box(QPoint(0, 0), QSize(side, side));
    painter.drawPixmap(box.translated(widget.rect().center() - box.center()),
        symbolPixmap(symbol, side, tint, widget.devicePixelRatioF()));
}

} // namespace

WelcomeGuideRootView::WelcomeGuideRootView(QWidget* parent) : QWidget(parent)
{
    using namespace WelcomeGuideLayout;
    auto* closeButton = new FirstMouseButton(this);
    closeButton->setSymbol(ConversationSymbol::xmark, closeSymbolPointSize);
    closeButton->setTint(secondaryLabel);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFixedSize(closeButtonSide, closeButtonSide);
    // Without focus the button leaves the keyboard to the panel, so a click on it does not divert
    // later keys.
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setToolTip(QStringLiteral("Close"));
    closeButton->setAccessibleName(QStringLiteral("Close Welcome Guide"));
    m_closeButton = closeButton;
}

void WelcomeGuideRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedChrome(painter, rect(), WelcomeGuideLayout::cornerRadius,
        ConversationChrome::popoverMaterial.resolved(palette()), panelOutline.resolved(palette()), 1);
}

// The close button belongs to no layout, so it is placed here by hand: in a root view 400 wide it
// lands at x = 400 - 16 - 22 = 362. Raising it keeps it above the content, which is added to the
// root view later and could otherwise cover it.
void WelcomeGuideRootView::resizeEvent(QResizeEvent*)
{
    using namespace WelcomeGuideLayout;
    m_closeButton->move(width() - closeButtonInset - closeButtonSide, closeButtonInset);
    m_closeButton->raise();
}

WelcomeSymbolView::WelcomeSymbolView(ConversationSymbol symbol, int side, ChromeColour tint, QWidget* parent)
    : QWidget(parent),
      m_symbol(symbol),
      m_tint(tint)
{
    setFixedSize(side, side);
}

void WelcomeSymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSymbol(painter, *this, m_symbol, width(), m_tint.resolved(palette()));
}

WelcomeAppMarkView::WelcomeAppMarkView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(markSize);
    setAccessibleName(QStringLiteral("Tarnwick app mark"));
}

void WelcomeAppMarkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The inset leaves a shape of 61 by 61 inside the 64 pixel widget.
    const QRectF shape = QRectF(rect()).adjusted(markInset, markInset, -markInset, -markInset);
    const qreal radians = markGradientDegrees * std::numbers::pi / 180;
    // Qt's y axis points down: the direction's vertical part flips.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    // Half the length of the shape's extent along the gradient's direction, so the first and last
    // colours fall on opposite corners. For the 61 pixel square at 235 degrees this is (0.574 +
    // 0.819) * 61 / 2, about 42.5: teal starts at the top right and blue ends at the bottom left.
    const qreal reach = (std::abs(direction.x()) * shape.width() + std::abs(direction.y()) * shape.height()) / 2;
    QLinearGradient gradient(shape.center() - direction * reach, shape.center() + direction * reach);
    gradient.setColorAt(0, ChromeColour(SemanticColour::systemTeal, 0.85).resolved(palette()));
    gradient.setColorAt(0.5, ChromeColour(accent).resolved(palette()));
    gradient.setColorAt(1, ChromeColour(SemanticColour::systemBlue).resolved(palette()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(shape, markRadius, markRadius);
    paintSymbol(painter, *this, ConversationSymbol::sparkles, markSymbolSide, Qt::white);
}

WelcomeCardView::WelcomeCardView(QWidget* parent) : QWidget(parent)
{
}

void WelcomeCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedChrome(painter, rect(), cardRadius,
        ConversationChrome::underWindowBackgroundMaterial.resolved(palette()), cardBorder.resolved(palette()), 1);
}

WelcomeKeycapView::WelcomeKeycapView(const QString& title, bool isHighlighted, QWidget* parent)
    : QWidget(parent),
      m_title(title),
      m_isHighlighted(isHighlighted)
{
    using namespace WelcomeGuideLayout;
    // `keycapStackWidth` measures by the same rule; a change to one without the other makes the
    // card's width wrong for its keycaps.
    const bool isNarrow = title.size() <= 1;
    setFixedSize(isNarrow ? narrowKeycapWidth : wideKeycapWidth, keycapHeight);
    // One size for letters and key names alike, so that a row of keycaps reads as one shortcut.
    setFont(welcomeGuideFont(keycapLabelPixelSize, QFont::DemiBold));
    setAccessibleName((isHighlighted ? QStringLiteral("%1 key pressed") : QStringLiteral("%1 key")).arg(title));
}

void WelcomeKeycapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // White on the lit keycap: the fill darkened as far as its label needs.
    const ChromeColour fill = m_isHighlighted ? ChromeColour(accentFill) : ChromeColour(accent, 0.14);
    const ChromeColour border = m_isHighlighted ? ChromeColour(accentFill) : ChromeColour(accent, 0.45);
    paintRoundedChrome(painter, rect(), keycapRadius, fill.resolved(palette()), border.resolved(palette()), 1);
    // The inset leaves 46 pixels for the label of a wide keycap and 22 for a narrow one; a longer
    // label is cut with an ellipsis instead of running over the border.
    const QRect textBox = rect().adjusted(keycapTextInset, 0, -keycapTextInset, 0);
    painter.setPen(m_isHighlighted ? QColor(Qt::white) : ChromeColour(accent).resolved(palette()));
    painter.setFont(font());
    painter.drawText(textBox, Qt::AlignCenter, fontMetrics().elidedText(m_title, Qt::ElideRight, textBox.width()));
}

WelcomeProgressDotView::WelcomeProgressDotView(bool isActive, QWidget* parent) : QWidget(parent), m_isActive(isActive)
{
    // The height is the same in both states, so the two dots stay on one line whichever is active.
    setFixedSize(isActive ? 26 : 7, 7);
}

void WelcomeProgressDotView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ChromeColour fill
        = m_isActive ? ChromeColour(SemanticColour::label, 0.9) : ChromeColour(secondaryLabel, 0.25);
    // The radius is half the height of 7, which makes the small dot a full circle and gives the
    // wide one round ends.
    paintRoundedChrome(painter, rect(), 3.5, fill.resolved(palette()));
}

WelcomeAccentButton::WelcomeAccentButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(welcomeGuideFont(14, QFont::Bold));
    setAccessibleName(title);
}

// Replaces the style's drawing of the button completely; clicks and the pressed state still come
// from QPushButton.
void WelcomeAccentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A capsule whatever its height; a little darker while pressed.
    const qreal radius = height() / 2.0;
    const QColor fill = ChromeColour(accentFill).resolved(palette());
    paintRoundedChrome(painter, rect(), radius, isDown() ? fill.darker(115) : fill);
    painter.setPen(Qt::white);
    painter.setFont(font());
    // Keeps the title out of the rounded ends: at a height of 38 the radius is 19 and the inset 9,
    // which leaves 138 of the 156 pixels for text.
    const int inset = static_cast<int>(radius / 2);
    const QRect textBox = rect().adjusted(inset, 0, -inset, 0);
    painter.drawText(textBox, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

WelcomeIconBox::WelcomeIconBox(ConversationSymbol symbol, Status status, QWidget* parent)
    : QWidget(parent),
      m_status(status)
{
    const int side = WelcomeGuideLayout::iconBoxSide;
    setFixedSize(side, side);
    const bool granted = status == Status::granted;
    // A granted status overrides the symbol passed in. The view is a child without a layout, so it
    // is moved into place by hand: (40 - 26) / 2 = 7 from the left and the top.
    auto* symbolView = new WelcomeSymbolView(granted ? ConversationSymbol::checkmark : symbol, iconBoxSymbolSide,
        granted ? systemGreen : secondaryLabel, this);
    symbolView->move((side - iconBoxSymbolSide) / 2, (side - iconBoxSymbolSide) / 2);
}

void WelcomeIconBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ChromeColour fill
        = m_status == Status::granted ? ChromeColour(systemGreen, 0.16) : ChromeColour(secondaryLabel, 0.1);
    paintRoundedChrome(painter, rect(), iconBoxRadius, fill.resolved(palette()));
}

} // namespace tarnwick
