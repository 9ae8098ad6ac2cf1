#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace tarnwick {

// Divides a body that arrives in chunks into lines. A line ends at a line feed, a carriage return
// or both together, also when the two arrive in different chunks. Lines come out without their
// terminator, as UTF-8 in which every invalid sequence has been replaced by U+FFFD.
class LineSplitter {
public:
    void append(QByteArrayView bytes);
    // The next complete line, or nothing until more bytes arrive.
    std::optional<QByteArray> nextLine();
    // At the end of the body: the last line when it was not terminated and is not empty.
    std::optional<QByteArray> finish();

private:
    QByteArray m_buffer;
    qsizetype m_position = 0;
    qsizetype m_searched = 0;
    bool m_skipLineFeed = false;
};

} // namespace tarnwick
