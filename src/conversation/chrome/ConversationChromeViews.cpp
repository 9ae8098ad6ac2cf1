/*
 * Paints the backgrounds behind the composer, the overlay's controls bar and its buttons. Colours
 * are resolved from the widget's palette in each paintEvent, so a repaint is enough to follow a
 * theme. The two button chromes share the hover flag of their base class but do not watch the
 * pointer themselves: whoever does must call setHover.
 */
#include "conversation/chrome/ConversationChromeViews.h"

#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/PaintRoundedChrome.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"

#include <QPainter>

#include <algorithm>

namespace tarnwick {

namespace {

constexpr ChromeColour composerBorder = ChromeColour(SemanticColour::separator, 0.12);
constexpr ChromeColour utilityHoverFill = ChromeColour(SemanticColour::label, 0.10);

} // namespace

OverlayControlsBarView::OverlayControlsBarView(QWidget* parent) : QWidget(parent)
{
}

void OverlayControlsBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip has to be set before the fill, which covers the whole rectangle and would otherwise
    // spill past the overlay's rounded corners.
    painter.setClipPath(OverlayBackgroundView::clipPathFor(*this));
    painter.fillRect(rect(), ConversationChrome::popoverMaterial.resolved(palette()));
}

ConversationComposerChromeView::ConversationComposerChromeView(QWidget* parent) : QWidget(parent)
{
}

void ConversationComposerChromeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedChrome(painter, rect(), ConversationChrome::composerCornerRadius,
        ConversationChrome::underWindowBackgroundMaterial.resolved(palette()), composerBorder.resolved(palette()), 1);
}

HoverChromeView::HoverChromeView(QWidget* parent) : QWidget(parent)
{
}

void HoverChromeView::setHover(bool hover)
{
    // A repeated call with the same state schedules no repaint.
    if (hover == m_hover)
        return;
    m_hover = hover;
    update();
}

OverlayUtilityButtonChromeView::OverlayUtilityButtonChromeView(QWidget* parent) : HoverChromeView(parent)
{
}

void OverlayUtilityButtonChromeView::paintEvent(QPaintEvent*)
{
    // Painting nothing is what clears the button: the update from setHover repaints the area
    // without the earlier fill.
    if (!isHovered())
        return;
    QPainter painter(this);
    paintRoundedChrome(
        painter, rect(), ConversationChrome::overlayUtilityButtonCornerRadius, utilityHoverFill.resolved(palette()));
}

OverlayCloseButtonChromeView::OverlayCloseButtonChromeView(QWidget* parent) : HoverChromeView(parent)
{
}

void OverlayCloseButtonChromeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ChromeColour fill(SemanticColour::label, isHovered() ? 0.44 : 0.32);
    // The fill follows the theme's label colour, while the rim is white in light and dark themes
    // alike.
    const ChromeColour rim(SemanticColour::white, isHovered() ? 0.26 : 0.16);
    const QRectF bounds = rect();
    // Half the shorter side as radius makes a square a circle: 16 by 16 gets a radius of 8.
    paintRoundedChrome(painter, bounds, std::min(bounds.width(), bounds.height()) / 2, fill.resolved(palette()),
        rim.resolved(palette()), 0.5);
}

} // namespace tarnwick
