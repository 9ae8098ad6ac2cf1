/*
 * Cuts appended chunks into lines with one buffer and two offsets into it. After each append(),
 * nextLine() must be called until it gives nothing: that call discards the consumed bytes, and
 * finish() returns whatever is left as a single line.
 */
#include "backend/LineSplitter.h"

#include <QString>

#include <algorithm>

namespace tarnwick {

namespace {

void checkLength(qsizetype length)
{
    if (length > LineSplitter::maxLineBytes)
        throw LineTooLongError();
}

QByteArray validUTF8(QByteArray line)
{
    if (QByteArrayView(line).isValidUtf8())
        return line;
    return QString::fromUtf8(line).toUtf8();
}

} // namespace

LineTooLongError::LineTooLongError() : std::runtime_error("The Tarnwick response contained a line longer than 16 MB.")
{
}

void LineSplitter::append(QByteArrayView bytes)
{
    m_buffer.append(bytes);
}

std::optional<QByteArray> LineSplitter::nextLine()
{
    const char* begin = m_buffer.constData();
    const char* end = begin + m_buffer.size();
    // After "a\r" the line "a" is returned at once. If the next chunk is "\nb", its line feed
    // belongs to that same ending and would otherwise produce an empty line. The flag waits until
    // a byte is there to check.
    if (m_skipLineFeed && m_position < m_buffer.size()) {
        m_skipLineFeed = false;
        if (begin[m_position] == '\n')
            ++m_position;
    }
    const char* start = begin + m_position;
    // A long line arrives over many chunks: never search its beginning again.
    const char* terminator
        = std::find_if(begin + std::max(m_position, m_searched), end, [](char c) { return c == '\n' || c == '\r'; });
    if (terminator == end) {
        // Keep only the unfinished line so the buffer does not grow with the body.
        m_buffer.remove(0, m_position);
        m_position = 0;
        // Everything kept has been searched, so the next search begins at the first new byte.
        m_searched = m_buffer.size();
        checkLength(m_buffer.size());
        return std::nullopt;
    }
    checkLength(terminator - start);
    QByteArray line(start, terminator - start);
    m_position = terminator - begin + 1;
    if (*terminator == '\r')
        m_skipLineFeed = true;
    return validUTF8(std::move(line));
}

std::optional<QByteArray> LineSplitter::finish()
{
    QByteArray rest = m_buffer.mid(m_position);
    m_buffer.clear();
    m_position = 0;
    m_searched = 0;
    checkLength(rest.size());
    if (rest.isEmpty())
        return std::nullopt;
    return validUTF8(std::move(rest));
}

} // namespace tarnwick
