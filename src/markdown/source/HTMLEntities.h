#pragma once

#include <QString>
#include <QStringView>

namespace tarnwick {

// The text of an HTML entity reference such as "&amp;" or "&#x1F600;"; an unknown name stays as
// written, and a numeric reference to no character gives U+FFFD.
QString decodedHTMLEntity(QStringView entity);

} // namespace tarnwick
