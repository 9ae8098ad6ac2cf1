#pragma once

#include <QImage>
#include <QRasterWindow>

namespace tarnwick::test {

// A frameless window showing a known pattern one to one, so that captured pixels can be checked.
class PatternWindow : public QRasterWindow {
public:
    explicit PatternWindow(const QRect& geometry);

    const QImage& pattern() const { return m_pattern; }
    // Shows the window and waits until the screen holds the pattern; false after the liveness limit.
    bool showOnScreen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_pattern;
};

} // namespace tarnwick::test
