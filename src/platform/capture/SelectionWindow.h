#pragma once

#include <QImage>
#include <QRasterWindow>
#include <QRect>
#include <QRectF>
#include <QString>

namespace tarnwick {

// The frameless window over one screen: its frozen image dimmed, the part of the selection on
// this screen undimmed and outlined, and optionally the selection's size. Paints only; the
// overlay handles input.
class SelectionWindow : public QRasterWindow {
    Q_OBJECT
public:
    // `frozen` is the screen's image in device pixels; `geometry` the screen in global coordinates.
    SelectionWindow(QImage frozen, const QRect& geometry);

    // `area` in window coordinates shows `imagePart` of the frozen image; an empty `sizeLabel`
    // draws no size.
    void showSelection(const QRectF& area, const QRect& imagePart, const QString& sizeLabel);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintSizeLabel(QPainter& painter) const;

    QImage m_frozen;
    QRectF m_area;
    QRect m_imagePart;
    QString m_sizeLabel;
};

} // namespace tarnwick
