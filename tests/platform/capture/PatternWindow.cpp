/*
 * Paints a computed pattern in a window and polls the screen until that pattern is really visible,
 * so tests know which pixels a capture should find.
 */
#include "PatternWindow.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <chrono>

namespace tarnwick::test {
namespace {

// Neighbouring pixels differ in every channel, so an offset by one pixel cannot go unnoticed.
QImage makePattern(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 5) & 0xff, (y * 3) & 0xff, (x * 7 + y * 11) & 0xff));
    }
    return image;
}

} // namespace

PatternWindow::PatternWindow(const QRect& geometry) : m_pattern(makePattern(geometry.size()))
{
    // Bypassing the window manager keeps the window at exactly the requested geometry, without a
    // frame or a move that would shift the pattern.
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    setGeometry(geometry);
}

bool PatternWindow::showOnScreen()
{
    show();
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!deadline.hasExpired()) {
        const QImage shown = screen()->grabWindow(0, x(), y(), width(), height()).toImage();
        // QImage compares unequal when the formats differ, so the grab is brought to the pattern's
        // Format_RGB32 first.
        if (shown.convertToFormat(QImage::Format_RGB32) == m_pattern)
            return true;
        QTest::qWait(20);
    }
    return false;
}

void PatternWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_pattern);
}

} // namespace tarnwick::test
