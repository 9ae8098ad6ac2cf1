#pragma once

#include <QImage>
#include <QPointF>
#include <QString>
#include <QUrl>

#include <optional>

namespace tarnwick {

// One saved screenshot. The file stays where it was saved: nothing in the app deletes it.
struct CapturedScreenshot {
    QUrl fileURL;
    QImage image;
    std::optional<QPointF> anchorPoint; // the pointer in global screen coordinates after the capture
    std::optional<QString> warning; // why the chosen folder was not used
    std::optional<QString> notice; // where it went when no folder of the user's could take it
};

} // namespace tarnwick
