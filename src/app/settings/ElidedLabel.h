#pragma once

#include "conversation/chrome/ChromeColour.h"

#include <QLabel>

namespace tarnwick {

// Plain text in at most `maximumLines` lines, wrapped at words, with the overflow elided: at the
// end of the last line, or in the middle of a single line. Its colour is resolved from the palette
// at every paint, so it follows palette changes.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    ElidedLabel(int maximumLines, Qt::TextElideMode elideMode, QWidget* parent = nullptr);

    void setColour(ChromeColour colour);
    // What is drawn at the current width, the lines joined by line feeds.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maximumLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList lines(int width) const;

    int m_maximumLines;
    Qt::TextElideMode m_elideMode;
    ChromeColour m_colour = SemanticColour::label;
};

} // namespace tarnwick
