#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <stdexcept>

namespace tarnwick {

// A line longer than LineSplitter::maxLineBytes, which no answer needs: rather than buffer without
// end, the body is given up.
class LineTooLongError final : public std::runtime_error {
public:
    LineTooLongError();
};

// Divides a body that arrives in chunks into lines. A line ends at a line feed, a carriage return
// or both together, also when the two arrive in different chunks. Lines come out without their
// terminator, as UTF-8 in which every invalid sequence has been replaced by U+FFFD.
class LineSplitter {
public:
    static constexpr qsizetype maxLineBytes = 16 * 1024 * 1024;

    void append(QByteArrayView bytes);
    // The next complete line, or nothing until more bytes arrive. Throws LineTooLongError as soon
    // as a line, complete or not, is longer than maxLineBytes.
    std::optional<QByteArray> nextLine();
    // At the end of the body: the last line when it was not terminated and is not empty; throws
    // LineTooLongError like nextLine().
    std::optional<QByteArray> finish();

private:
    QByteArray m_buffer;
    qsizetype m_position = 0;
    qsizetype m_searched = 0;
    bool m_skipLineFeed = false;
};

} // namespace tarnwick
