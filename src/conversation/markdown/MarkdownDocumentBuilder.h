#pragma once

#include "conversation/markdown/MarkdownResources.h"

#include <QFont>
#include <QPalette>
#include <QString>

#include <vector>

class QTextDocument;
class QTextFrame;

namespace tarnwick {

struct MarkdownStyle {
    QFont font; // body font, pixel size = the chat font size
    QFont codeFont;
    QPalette palette;
    qreal maximumImageWidth = 0; // 0: images keep their own width
};

// One code block laid into the document, for the view to frame and to copy.
struct RenderedCodeBlock {
    QTextFrame* frame = nullptr;
    qreal leftIndent = 0;
    QString languageLabel;
    QString code;
};

// Block properties the view reads back when painting.
enum MarkdownBlockProperty {
    QuoteDepthProperty = 0x100100, // QTextFormat::UserProperty + 0x100
};
// Image property holding the TeX source of a formula, for copying.
constexpr int MathSourceProperty = 0x100101;

enum class LastBlock { Closed, StillOpen };

// Appends the rendering of `markdown` (GitHub dialect with LaTeX math spans) to the document.
// Returns the code blocks it added, in document order. A last code or math block that is still
// open shows its source and asks for no highlighting or typesetting: while an answer streams,
// every update would ask again for a new prefix.
std::vector<RenderedCodeBlock> appendMarkdown(QTextDocument& document, const QString& markdown,
    const MarkdownStyle& style, MarkdownResources& resources, LastBlock lastBlock = LastBlock::Closed);

} // namespace tarnwick
