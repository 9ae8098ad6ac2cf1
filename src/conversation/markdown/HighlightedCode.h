#pragma once

#include "conversation/markdown/MarkdownResources.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

// The token runs of highlight.js output for `code`, read in one pass; nothing when the output does
// not spell out exactly that code (so a surprise never changes what the answer shows).
std::optional<QList<HighlightSpan>> highlightSpans(const QString& html, const QString& code);

} // namespace tarnwick
