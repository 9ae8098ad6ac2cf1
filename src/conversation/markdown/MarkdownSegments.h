#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick {

// Cuts Markdown into runs of top-level blocks that parse the same alone as together, so that a
// growing answer only re-renders its last runs. A cut is made only before an unindented line that
// follows a blank line outside fenced code and can neither continue a list nor a quote; text with
// link reference definitions (outside fenced code) stays whole.
QStringList markdownSegments(const QString& markdown);

} // namespace tarnwick
