#pragma once

#include "model/QuickAction.h"

#include <QWidget>

namespace tarnwick {

class FirstMouseButton;
class TailElidedLabel;

// The chosen quick action above the composer text: "Label · text" or "Label · attachments" on a
// rounded popover fill, with a button that clears the choice.
class QuickActionChipView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 26;

    explicit QuickActionChipView(QWidget* parent = nullptr);

    // The chip's text for an action that works on the conversation's attachments or on the text.
    static QString text(const QuickAction& action, bool actsOnAttachments);

    TailElidedLabel& label() const { return *m_label; }
    FirstMouseButton& clearButton() const { return *m_clearButton; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TailElidedLabel* m_label;
    FirstMouseButton* m_clearButton;
};

} // namespace tarnwick
