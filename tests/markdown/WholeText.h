#pragma once

#include "markdown/rendering/MarkdownSegments.h"

#include <QString>

namespace tarnwick::test {

// What the renderer makes of a text that arrives whole, one step at a time: the tests and the
// fuzzer compare a growing text with these.

// The preprocessor's rewrite of the whole text.
QString preprocessedMarkdown(const QString& markdown);

// The segments of the whole (preprocessed) text.
MarkdownSegmentation markdownSegments(const QString& markdown);

} // namespace tarnwick::test
