#pragma once

#include "markdown/source/MarkdownLines.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarnwick {

// The box a task list item shows for its mark: the rewrite puts it in place of "[ ]" or "[x]".
QString taskBox(bool checked);

// The rewrite of an answer's text before it is rendered: display math between "$$" lines into
// "math" fences and task-list boxes into ballot boxes, leaving fenced code alone. Done line by
// line and kept across updates: while an answer streams, a line that has ended is rewritten once,
// and each update rewrites only the line still arriving.
class MarkdownPreprocessor {
public:
    struct Update {
        // The text did not go on from the previous one: every line is new.
        bool restarted = false;
        // Rewritten lines of the text's lines that ended since the previous update; they never
        // change again.
        QStringList newLines;
        // The rewrite of the line still arriving, and the line that closes display math still open.
        QStringList tailLines;
        // Display math is still open at the end of the text.
        bool mathOpen = false;
    };

    Update update(const QString& markdown);
    // The whole rewritten text of the last update.
    QString text() const;

private:
    struct ScanState {
        bool mathOpen = false;
        QString mathFenceIndentation; // of the open display math's fence lines
        std::optional<MarkdownLines::Fence> codeFence; // the open one
        std::vector<qsizetype> itemColumns; // where the text of each list item open starts, outermost first
        bool previousBlank = false;

        void scan(const QString& rawLine, QStringList& output);
        void finish(QStringList& output) const;
        void noteListItems(const QString& line, bool blank);
        // The indentation of display math opened by `line`: that of the list item it is in.
        QString mathIndentation(const QString& line) const;
    };

    QString m_endedLines; // the last text up to where its last ended line ends
    QString m_stableText; // the rewrite of those lines, each followed by a line feed
    ScanState m_state; // after those lines
    QStringList m_tail;
};

} // namespace tarnwick
