#include "platform/capture/SelectionCrop.h"

#include <QPainter>

namespace tarnwick {

QImage cropSelection(const std::vector<FrozenScreen>& screens, const QRect& deviceSelection)
{
    QImage result(deviceSelection.size(), QImage::Format_RGB32);
    result.fill(Qt::black);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const FrozenScreen& screen : screens) {
        const QRect part = deviceSelection.intersected(screen.area.device());
        if (part.isEmpty())
            continue;
        // Explicit source and target rectangles keep the copy one to one whatever the image's
        // device pixel ratio says.
        painter.drawImage(QRectF(part.translated(-deviceSelection.topLeft())), screen.image,
            QRectF(part.translated(-screen.area.logical.topLeft())));
    }
    return result;
}

} // namespace tarnwick
