#pragma once

#include "conversation/drop/AttachmentDropTarget.h"

#include <QPainterPath>
#include <QWidget>

#include <functional>

namespace tarnwick {

// The root of an overlay conversation: a rounded popover fill. Reports the pointer entering and
// leaving it (over its children too, and while its window is inactive) and takes attachment drops
// for everything inside it that does not take them itself.
class OverlayBackgroundView final : public AttachmentDropWidget<QWidget> {
    Q_OBJECT

public:
    explicit OverlayBackgroundView(QWidget* parent = nullptr);

    std::function<void(bool inside)> onHoverChanged;

    // The root's rounded outline in the coordinates of `descendant`, for painting that must stay
    // inside the rounded corners; the descendant's own rectangle when it has no overlay root.
    static QPainterPath clipPathFor(const QWidget& descendant);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The root of a main-window conversation: the window background. Takes attachment drops like the
// overlay root.
class MainWindowBackgroundView final : public AttachmentDropWidget<QWidget> {
    Q_OBJECT

public:
    explicit MainWindowBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarnwick
