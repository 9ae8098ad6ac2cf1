#pragma once

#include <QObject>

class QWidget;

namespace tarnwick {

// The wheel scrolls a page of settings instead of changing the value of whatever control passes
// under the pointer: a drop-down, slider or spin control takes the wheel only while it has the
// keyboard focus, and the wheel never gives it the focus. Otherwise the wheel goes to the scroll
// area around it.
class WheelNeedsFocus final : public QObject {
    Q_OBJECT

public:
    // Applies the rule to every drop-down, slider and spin control inside `page`, now present.
    static void applyWithin(QWidget& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelNeedsFocus(QObject* parent);
};

} // namespace tarnwick
