#pragma once

#include "conversation/placement/ScreenProviding.h"
#include "conversation/placement/SurfacePlacement.h"

#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>

namespace tarnwick {

// Where the overlay panel goes: the static operations of the overlay panel controller, over a
// screen provider so that they stay pure.
namespace OverlayPanelPlacement {

using SurfacePlacement::clampedFrame;
using SurfacePlacement::edgeInset;

// The least size of the panel.
inline constexpr QSize minimumPanelSize {320, 360};

// The panel's size with its height made to fit `edgeInset` inside the visible frame, never below
// the least height: on a small screen a tall panel would put its composer below the bottom edge.
QSize fittedSize(QSize panelSize, const QRect& visibleFrame);

// The first screen whose frame contains the point; none for no point or no such screen.
std::optional<ScreenGeometry> screen(const ScreenProviding& screens, const std::optional<QPointF>& point);

// Centred on the anchor, or at the bottom centre without one, on the screen that contains the
// anchor, else the pointer, else the main screen; then fitted and clamped into that screen's
// visible frame.
QRect targetFrame(const ScreenProviding& screens, QSize panelSize, const std::optional<QPointF>& anchor);

// The screen for a conversation without a screenshot: when preserving, the one holding the
// centre of the panel's current frame; else (or when none does) the one under the pointer; else
// the main screen, which may itself be absent.
std::optional<ScreenGeometry> textSessionScreen(
    const ScreenProviding& screens, const QRect& panelFrame, bool preservingCurrentScreen);

// Horizontally centred, `edgeInset` above the bottom of the visible frame, fitted and clamped.
QRect bottomCentreFrame(QSize panelSize, const QRect& visibleFrame);

// Where the animated presentation starts: the target shrunk by 2.5 % of its width on the left and
// on the right and 2.5 % of its height at the top and at the bottom, about the same centre.
QRect presentationStartFrame(const QRect& targetFrame);

} // namespace OverlayPanelPlacement

} // namespace tarnwick
