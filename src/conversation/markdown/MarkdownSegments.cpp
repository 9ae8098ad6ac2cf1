#include "conversation/markdown/MarkdownSegments.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// A line that may continue an earlier list or quote after a blank line, or start a new one.
bool continuesContainer(const QString& line)
{
    static const QRegularExpression marker(u"^(?:[-*+]|[0-9]{1,9}[.)])(?:[ \\t]|$)"_s);
    return line.startsWith(u'>') || marker.match(line).hasMatch();
}

struct FenceTracker {
    QChar character;
    qsizetype length = 0;

    // Follows fence lines; true while inside fenced code after this line.
    void feed(const QString& line)
    {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || (trimmed[0] != u'`' && trimmed[0] != u'~'))
            return;
        qsizetype run = 0;
        while (run < trimmed.size() && trimmed[run] == trimmed[0])
            ++run;
        if (length == 0 && run >= 3) {
            character = trimmed[0];
            length = run;
        } else if (length > 0 && trimmed[0] == character && run >= length && trimmed.sliced(run).trimmed().isEmpty()) {
            length = 0;
        }
    }
    bool open() const { return length > 0; }
};

} // namespace

QStringList markdownSegments(const QString& markdown)
{
    static const QRegularExpression referenceDefinition(
        u"^ {0,3}\\[[^\\]]+\\]:"_s, QRegularExpression::MultilineOption);
    if (referenceDefinition.match(markdown).hasMatch())
        return {markdown};
    const QStringList lines = markdown.split(u'\n');
    QStringList segments;
    qsizetype segmentStart = 0;
    FenceTracker fence;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const bool cut = i > segmentStart && !fence.open() && lines[i - 1].trimmed().isEmpty() && !line.isEmpty()
            && line[0] != u' ' && line[0] != u'\t' && !continuesContainer(line);
        if (cut) {
            segments.append(lines.sliced(segmentStart, i - segmentStart).join(u'\n'));
            segmentStart = i;
        }
        fence.feed(line);
    }
    segments.append(lines.sliced(segmentStart).join(u'\n'));
    return segments;
}

} // namespace tarnwick
