#pragma once

#include <QAbstractSlider>

namespace tarnwick {

// A pair of small up and down arrows that step a value by its single step, with auto-repeat while
// pressed, like a spin box without the text field. Up and Down keys and the wheel step too.
class FontSizeStepper final : public QAbstractSlider {
    Q_OBJECT

public:
    explicit FontSizeStepper(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect upHalf() const;
    QRect downHalf() const;

    SliderAction m_pressedAction = SliderNoAction;
};

} // namespace tarnwick
