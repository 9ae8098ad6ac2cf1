#pragma once

#include <QProxyStyle>

namespace tarnwick {

// The application's style for menus whose items show a symbol and may be checked: styles such as
// Fusion put an item's check and its icon in one column and show a checked icon as a framed icon.
// Here a checked item keeps its icon as it is and gets a check mark at its trailing edge.
class TrailingCheckMarkStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // One instance for the whole application, owned by the application object.
    static TrailingCheckMarkStyle& shared();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
        const QWidget* widget = nullptr) const override;
    // A few pixels between the menu's frame and its items, so a highlight never touches the frame.
    int pixelMetric(
        PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;

private:
    TrailingCheckMarkStyle();
};

} // namespace tarnwick
