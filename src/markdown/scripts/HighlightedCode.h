#pragma once

#include "markdown/document/MarkdownResources.h"
#include "markdown/scripts/ScriptWorker.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

// The token runs of highlight.js output for `code`, read in one pass; nothing when the output does
// not spell out exactly that code (so a surprise never changes what the answer shows).
std::optional<QList<HighlightSpan>> highlightSpans(const QString& html, const QString& code);

// Reads highlight.js output for `piece`, the part of the code at `offset`, into token runs added to
// those of the pieces before it in `value` (a QList<HighlightSpan>); false when it does not spell
// out the piece.
bool readHighlightedPiece(const QString& piece, qsizetype offset, const QString& html, ScriptValue& value);

} // namespace tarnwick
