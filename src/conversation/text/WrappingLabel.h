#pragma once

#include "conversation/chrome/ChromeColour.h"

#include <QLabel>

#include <optional>

namespace tarnwick {

// Plain text in a chrome colour, either wrapped at words in at most `maximumLines` lines (0: no
// limit) with the rest elided at the end of the last line, or on one line elided in the middle or
// at the end. It is as wide as its longest line and, wrapped, as high as its lines at its width.
// The colour is resolved from the palette at every paint.
class WrappingLabel final : public QLabel {
    Q_OBJECT

public:
    WrappingLabel(const QString& text, ChromeColour colour, const QFont& font, QWidget* parent = nullptr);

    // Plain text, whatever it looks like.
    void setText(const QString& text);
    void setMaximumLines(int maximumLines);
    int maximumLines() const { return m_maximumLines; }
    // One line, the overflow elided with `mode`.
    void setSingleLine(Qt::TextElideMode mode);
    bool isSingleLine() const { return m_singleLine.has_value(); }
    void setColour(ChromeColour colour);
    ChromeColour colour() const { return m_colour; }

    // The lines drawn at `width`.
    QStringList lines(int width) const;
    // Whether the text fits `width` without being elided, in its lines or on its one line.
    bool showsWholeText(int width) const;
    // What is drawn at the current width, the lines joined by line feeds.
    QString displayedText() const { return lines(contentsRect().width()).join(u'\n'); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !m_singleLine; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct LineRange {
        int start = 0;
        int length = 0;
    };
    // Every line the text wraps into at `width`, with no limit.
    QList<LineRange> wrappedLines(const QString& laidOut, int width) const;
    void invalidate();

    ChromeColour m_colour;
    int m_maximumLines = 0;
    std::optional<Qt::TextElideMode> m_singleLine;
    mutable std::optional<std::pair<int, QStringList>> m_lines;
};

} // namespace tarnwick
