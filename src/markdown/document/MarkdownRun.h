#pragma once

#include "markdown/document/MarkdownResources.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QTextFrame;
class QTextTable;

namespace tarnwick {

// What a run of Markdown is laid in with and what it gives back, apart from md4c: the renderer's
// users see these, never md4c itself.

// One code block laid into the document, for the view to frame and to copy.
struct RenderedCodeBlock {
    QTextFrame* frame = nullptr;
    qreal leftIndent = 0;
    QString languageLabel;
    QString code;
    int lineCount = 1;
};

// How far the colouring of code laid in plain has got.
struct CodeRecolouring {
    QList<HighlightSpan> spans;
    qsizetype nextSpan = 0;
    qsizetype coloured = 0; // the code before this offset is coloured
    int line = 0; // the line the next run begins in, or one before it
    qsizetype lineStart = 0; // where that line begins in the code
};

// What rows of a table need, per column: the width of its text set on one line, and that of its
// widest word, image or formula.
struct TableMeasure {
    QList<qreal> natural;
    QList<qreal> words;

    friend bool operator==(const TableMeasure&, const TableMeasure&) = default;
};

// The last table the runs laid in, which the next run may go on with or write again. The renderer
// keeps one and hands it to each run; the table writer updates it in place.
struct OpenTable {
    // What all its rows need, those of the runs it goes on from included, and all but its last row;
    // nothing when the last run laid in no table.
    std::optional<TableMeasure> measure;
    TableMeasure measureBeforeLastRow;
    // The chunks the last run laid in, those kept as room included, and the rows they show.
    QList<QPointer<QTextTable>> chunks;
    int rows = 0;
    // The chunks of the runs before it that it goes on from, the most recent last: they take its
    // columns too, so that all line up.
    QList<QList<QPointer<QTextTable>>> earlierChunks;
};

enum class LastBlock { closed, stillOpen };

// How a run of Markdown fits between the runs rendered before and after it.
struct MarkdownRun {
    // Its last code or math block is still being written: it shows its source and asks for no
    // highlighting or typesetting (every update of a streaming answer would ask again).
    LastBlock lastBlock = LastBlock::closed;
    // Its first table goes on with the open table: its header row is not shown, and its columns fit
    // the rows of that table too, when what they need is known.
    bool continuesTable = false;
    // Its last table goes on in the next run: no space below it.
    bool tableGoesOn = false;
    // The answer goes on after it: its tables keep room for rows to come, and a table's last row
    // stays as written.
    bool tablesGrow = false;
    // It is the open table again, as the last run laid it in: its rows are written again from that
    // run's last one on, into the chunks it has, which kept room for more; nothing else is laid in.
    bool refillsTable = false;
};

// What a run added to the document.
struct AppendedMarkdown {
    std::vector<RenderedCodeBlock> codeBlocks; // in document order
    // The run was one table and nothing else.
    bool tableOnly = false;
    int tableCells = 0;
    // What the view paints beside the text: rules under headings, bars beside quotes.
    bool ruledHeadings = false;
    bool quotes = false;
    // The run held more than the table to write again, or its rows did not fit: the document must be
    // laid in anew from the run's start.
    bool refillFailed = false;
};

} // namespace tarnwick
