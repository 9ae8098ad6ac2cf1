/*
 * Turns an optional frame into a content rectangle: it picks the screen, settles the size, then
 * clamps the position.
 */
#include "conversation/placement/MainWindowPlacement.h"

#include "conversation/placement/SurfacePlacement.h"

#include <algorithm>

namespace tarnwick::MainWindowPlacement {

QRect contentRect(const std::optional<QRect>& frame, const ScreenProviding& screens, const QMargins& windowFrame)
{
    const QRect mainVisibleFrame = SurfacePlacement::visibleFrameOf(screens.mainScreen());
    const QRect reference = frame.value_or(mainVisibleFrame);
    const std::vector<ScreenGeometry> all = screens.screens();
    // Tested against the visible frame, so a centre that lies under a dock counts as being on no
    // screen.
    const auto holder = std::ranges::find_if(all, [&reference](const ScreenGeometry& screen) {
        return SurfacePlacement::containsPoint(screen.visibleFrame, QRectF(reference).center());
    });
    const QRect visibleFrame = holder != all.end() ? holder->visibleFrame : mainVisibleFrame;

    const QRect start = frame.value_or(QRect(
        SurfacePlacement::originCentredOn(QRectF(visibleFrame).center(), minimumContentSize), minimumContentSize));
    // With the decoration's margins removed first, clamping the content alone keeps the decoration
    // visible too.
    const QRect area = visibleFrame.marginsRemoved(windowFrame);
    const int inset = SurfacePlacement::edgeInset;
    const QSize room = area.size().shrunkBy(QMargins(inset, inset, inset, inset)).expandedTo(QSize(1, 1));
    // The room is applied last and beats the minimum: 800 by 400 without margins leaves 776 by
    // 376, so a window of 390 by 470 becomes 390 by 376.
    const QSize size = start.size().expandedTo(minimumContentSize).boundedTo(room);
    return SurfacePlacement::clampedFrame(start.topLeft(), size, area);
}

} // namespace tarnwick::MainWindowPlacement
