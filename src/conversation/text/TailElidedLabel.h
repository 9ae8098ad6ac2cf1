#pragma once

#include "conversation/chrome/ChromeColour.h"

#include <QWidget>

namespace tarnwick {

// One line of plain text that ends in an ellipsis when it is wider than the label. Its colour
// resolves from the palette at every paint, so it follows the theme.
class TailElidedLabel final : public QWidget {
    Q_OBJECT

public:
    explicit TailElidedLabel(ChromeColour colour, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // What is drawn at the current width.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ChromeColour m_colour;
    QString m_text;
};

} // namespace tarnwick
