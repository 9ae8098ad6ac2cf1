#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tarnwick {

// A run of Markdown that md4c renders the same alone as within the whole text.
struct MarkdownSegment {
    QString source;
    // Its first two lines only give the columns of a table begun in an earlier segment, whose rows
    // it goes on with.
    bool continuesTable = false;
    // Its last table goes on in the next segment.
    bool tableGoesOn = false;

    friend bool operator==(const MarkdownSegment&, const MarkdownSegment&) = default;
};

struct MarkdownSegmentation {
    std::vector<MarkdownSegment> segments;
    // The text ends inside fenced code that has not closed.
    bool endsInOpenFence = false;
};

// Cuts Markdown into segments, so that a growing answer renders only its last segments again. A
// cut goes where md4c starts a new top-level block whatever came before: before an unindented line
// after a blank line that cannot go on with a list or a quote, before an unindented fence, after an
// unindented heading and after a closed top-level fence; a long top-level table is cut every few
// rows, its later segments starting with its columns. Where it cannot tell how md4c reads a line
// (a fence or a table inside a list, say), it follows every reading and cuts only where all agree.
// A text with a link reference definition stays whole, since the definition applies everywhere.
class MarkdownSegmenter {
public:
    MarkdownSegmenter();
    ~MarkdownSegmenter();
    MarkdownSegmenter(const MarkdownSegmenter&);
    MarkdownSegmenter& operator=(const MarkdownSegmenter&);

    void reset();
    // Lines that never change again.
    void addLines(const QStringList& lines);
    // The segments of those lines followed by `tail`, lines that may still change.
    MarkdownSegmentation segments(const QStringList& tail);

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::vector<MarkdownSegment> m_closed;
    // Taken in turn for a long open segment: its text and the open segment's number, and how much
    // of its start is that segment's text before the lines still arriving.
    struct OpenBuffer {
        QString text;
        quint64 openNumber = 0;
        qsizetype sharedLength = 0;
    };
    std::array<OpenBuffer, 2> m_openBuffers;
    std::size_t m_nextOpenBuffer = 0;
};

} // namespace tarnwick
