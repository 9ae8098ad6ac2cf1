/*
 * Writes code into a frame line by line and finds a line's frame and block again from its number.
 * breakLine() turns the line count into a choice between another block and another nested frame;
 * pieceOfLine() and blockOfLine() do the same arithmetic backwards. That works only while each
 * line is exactly one block.
 */
#include "markdown/document/CodeLineWriter.h"

#include "markdown/document/MarkdownStyle.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

namespace tarnwick {

namespace {

QTextFrameFormat pieceFormat()
{
    QTextFrameFormat format;
    format.setMargin(0);
    format.setPadding(0);
    format.setBorder(0);
    return format;
}

} // namespace

CodeLineWriter::CodeLineWriter(QTextFrame& frame, QTextCursor& cursor, int line, const QTextCharFormat& plain)
    : m_frame(frame),
      m_cursor(cursor),
      m_line(line),
      m_plain(plain),
      m_lineFormat(cursor.blockFormat())
{
}

void CodeLineWriter::insertText(const QString& text, const QTextCharFormat& format)
{
    m_cursor.insertText(text, format);
}

void CodeLineWriter::breakLine()
{
    ++m_line;
    if (m_line % linesPerPiece != 0) {
        m_cursor.insertBlock(m_lineFormat, m_plain);
        return;
    }
    // A run after the first follows the block after the run before it.
    if (const QTextFrame* previous = m_cursor.currentFrame(); previous != &m_frame) {
        // One past the run's last position lies the block after its frame, so the new frame lands
        // beside the old run, not inside it.
        m_cursor.setPosition(previous->lastPosition() + 1);
        m_cursor.movePosition(QTextCursor::EndOfBlock);
    }
    QTextFrame* piece = m_cursor.insertFrame(pieceFormat());
    QTextCursor after(m_cursor.document());
    after.setPosition(piece->lastPosition() + 1);
    collapseEmptyBlock(after);
    m_cursor.setPosition(piece->firstPosition());
    m_cursor.setBlockFormat(m_lineFormat);
    m_cursor.setBlockCharFormat(m_plain);
}

QTextFrame* CodeLineWriter::pieceOfLine(QTextFrame& frame, int line)
{
    if (line < linesPerPiece)
        return &frame;
    const QList<QTextFrame*> pieces = frame.childFrames();
    return pieces.value(line / linesPerPiece - 1);
}

QTextBlock CodeLineWriter::blockOfLine(QTextFrame& frame, int line)
{
    const QTextFrame* piece = pieceOfLine(frame, line);
    if (!piece)
        return {};
    const QTextBlock first = piece->firstCursorPosition().block();
    const QTextBlock block = frame.document()->findBlockByNumber(first.blockNumber() + line % linesPerPiece);
    // Block numbers run through the whole document, so a line past the end would find a block
    // behind the frame.
    return block.isValid() && block.position() <= piece->lastPosition() ? block : QTextBlock();
}

} // namespace tarnwick
