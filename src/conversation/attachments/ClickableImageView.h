#pragma once

#include "conversation/chrome/ChromeColour.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarnwick {

// An image scaled proportionally into its rounded bounds, with a thin border over it, that reports
// the pointer entering and leaving it and takes a click (also the first click into an inactive
// window) without passing it on. Shows a pointing hand.
class ClickableImageView final : public QWidget {
    Q_OBJECT

public:
    explicit ClickableImageView(QWidget* parent = nullptr);

    std::function<void(bool inside)> onHoverChanged;
    std::function<void()> onClick;

    void setImage(const std::optional<QImage>& image);
    const std::optional<QImage>& image() const { return m_image; }
    void setCornerRadius(qreal radius);
    void setBorderColour(ChromeColour colour);
    ChromeColour borderColour() const { return m_border; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reportHover(bool inside);

    std::optional<QImage> m_image;
    qreal m_cornerRadius = 0;
    ChromeColour m_border {SemanticColour::white, 0};
};

} // namespace tarnwick
