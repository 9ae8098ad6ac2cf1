#pragma once

#include "markdown/document/MarkdownResources.h"
#include "markdown/document/MarkdownRun.h"
#include "markdown/document/MarkdownStyle.h"

#include <QString>

class QTextDocument;

namespace tarnwick {

// Appends the rendering of `markdown` (GitHub dialect with LaTeX math spans) to the document.
// md4c fills every row of a table up to the columns of its delimiter row, so a few kilobytes can
// make it report millions of cells: a text that makes it report more than `cellsPerByte` cells
// per byte shows as plain text instead.
AppendedMarkdown appendMarkdown(
    QTextDocument& document, const QString& markdown, const MarkdownStyle& style, MarkdownResources& resources);
// The same as one run of a longer text: `openTable` is the table it may go on with, and the last
// one it laid in afterwards.
AppendedMarkdown appendMarkdown(QTextDocument& document, const QString& markdown, const MarkdownStyle& style,
    MarkdownResources& resources, const MarkdownRun& run, OpenTable& openTable);
constexpr qint64 cellsPerByte = 4;

} // namespace tarnwick
