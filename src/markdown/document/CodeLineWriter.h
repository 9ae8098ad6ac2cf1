#pragma once

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextFrame;

namespace tarnwick {

// Writes a code block's lines into its frame, one block per line: the first `linesPerPiece` lines
// straight into the frame, every further run of as many lines into a frame of its own inside it,
// with a block that takes no room between runs. A change at the end of long code then lays out
// and paints only its last run again, not every line above it.
class CodeLineWriter {
public:
    static constexpr int linesPerPiece = 128;

    // Writes on at `cursor`, the end of line `line` (from 0) of the code in `frame`.
    CodeLineWriter(QTextFrame& frame, QTextCursor& cursor, int line, const QTextCharFormat& plain);

    void insertText(const QString& text, const QTextCharFormat& format);
    // Ends the current line; the next one starts a run of its own every `linesPerPiece` lines.
    void breakLine();
    int line() const { return m_line; }

    // Where line `line` of the code in `frame` begins: its first block, or that of its run.
    static QTextBlock blockOfLine(QTextFrame& frame, int line);
    // The frame that holds line `line`: `frame` itself or one of its runs.
    static QTextFrame* pieceOfLine(QTextFrame& frame, int line);

private:
    QTextFrame& m_frame;
    QTextCursor& m_cursor;
    int m_line;
    QTextCharFormat m_plain;
    QTextBlockFormat m_lineFormat;
};

} // namespace tarnwick
