/*
 * Tests the two calculations behind resizing a window without a system frame: which edges a
 * pointer position grabs, and what geometry a drag of those edges gives. Both are called as plain
 * static functions on numbers, so no window is created.
 */
#include "conversation/chrome/FramelessWindowFrame.h"
#include "conversation/placement/GeometryPrinters.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

struct EdgeCase {
    const char* name;
    QPointF position;
    Qt::Edges expected;
};

class FrameEdges : public testing::TestWithParam<EdgeCase> { };

TEST_P(FrameEdges, FindsTheEdgesNearAPoint)
{
    EXPECT_EQ(FramelessWindowFrame::edgesAt(GetParam().position, QSize(390, 470)), GetParam().expected);
}

// The band is 6 wide and its inner limit is exclusive on the left: 5.9 still grabs the edge, 6
// does not. On the right it begins at 390 - 6 = 384, so 383.9 is already outside. Near a corner
// both edges are returned together.
INSTANTIATE_TEST_SUITE_P(Points, FrameEdges,
    testing::Values(EdgeCase {"middle", {195, 235}, {}}, EdgeCase {"left", {0, 200}, Qt::LeftEdge},
        EdgeCase {"justInsideTheLeftBand", {5.9, 200}, Qt::LeftEdge}, EdgeCase {"justPastTheLeftBand", {6, 200}, {}},
        EdgeCase {"right", {389, 200}, Qt::RightEdge}, EdgeCase {"justPastTheRightBand", {383.9, 200}, {}},
        EdgeCase {"top", {200, 2}, Qt::TopEdge}, EdgeCase {"bottom", {200, 466}, Qt::BottomEdge},
        EdgeCase {"topLeft", {1, 1}, Qt::LeftEdge | Qt::TopEdge},
        EdgeCase {"bottomRight", {388, 468}, Qt::RightEdge | Qt::BottomEdge},
        EdgeCase {"topRight", {388, 3}, Qt::RightEdge | Qt::TopEdge},
        EdgeCase {"bottomLeft", {3, 468}, Qt::LeftEdge | Qt::BottomEdge}),
    test::CaseName());

struct ResizeCase {
    const char* name;
    Qt::Edges edges;
    QPoint delta;
    QRect expected;
};

class FrameResize : public testing::TestWithParam<ResizeCase> { };

TEST_P(FrameResize, MovesOnlyTheDraggedEdgesAndKeepsTheMinimum)
{
    // The right edge lies at 100 + 390 = 490 and the bottom at 100 + 470 = 570; these must hold
    // still when the left or top edge is dragged.
    const QRect start(100, 100, 390, 470);
    EXPECT_EQ(FramelessWindowFrame::resizedGeometry(start, GetParam().edges, GetParam().delta, QSize(320, 360)),
        GetParam().expected);
}

// Movement across a dragged edge's direction is ignored, as with the 30 down in the first row.
// Dragging the left edge in by 200 would leave 190, so the width stops at 320 and the left edge at
// 490 - 320 = 170. Likewise the top stops at 570 - 360 = 210.
INSTANTIATE_TEST_SUITE_P(Drags, FrameResize,
    testing::Values(ResizeCase {"rightOut", Qt::RightEdge, {50, 30}, {100, 100, 440, 470}},
        ResizeCase {"leftOut", Qt::LeftEdge, {-40, 30}, {60, 100, 430, 470}},
        ResizeCase {"topUp", Qt::TopEdge, {10, -20}, {100, 80, 390, 490}},
        ResizeCase {"bottomDown", Qt::BottomEdge, {10, 25}, {100, 100, 390, 495}},
        ResizeCase {"bottomRightCorner", Qt::RightEdge | Qt::BottomEdge, {20, 30}, {100, 100, 410, 500}},
        ResizeCase {"rightInStopsAtTheMinimumWidth", Qt::RightEdge, {-200, 0}, {100, 100, 320, 470}},
        ResizeCase {"leftInStopsAtTheMinimumWidthKeepingTheRightEdge", Qt::LeftEdge, {200, 0}, {170, 100, 320, 470}},
        ResizeCase {"topDownStopsAtTheMinimumHeightKeepingTheBottom", Qt::TopEdge, {0, 300}, {100, 210, 390, 360}},
        ResizeCase {"topLeftCornerIn", Qt::LeftEdge | Qt::TopEdge, {30, 40}, {130, 140, 360, 430}}),
    test::CaseName());

} // namespace
} // namespace tarnwick
