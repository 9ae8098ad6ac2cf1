#pragma once

#include <QString>

namespace tarnwick {

// A tooltip that shows `text` exactly as it is: Qt takes tooltips that look like markup for rich
// text, so text from the backend, a file name or the user goes through here.
QString plainToolTip(const QString& text);

} // namespace tarnwick
