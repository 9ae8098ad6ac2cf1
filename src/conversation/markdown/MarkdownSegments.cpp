#include "conversation/markdown/MarkdownSegments.h"

#include "conversation/markdown/UnicodeCharacters.h"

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

// Follows fenced code as md4c reads it at the top level: a fence line is indented by at most three
// spaces (a tab counts as four), a backtick fence's info has no backtick, and a closing line is a
// long enough run of the same character followed by nothing but spaces and tabs.
struct FenceTracker {
    QChar character;
    qsizetype length = 0;

    // True while inside fenced code after this line.
    void feed(const QString& line)
    {
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == u' ')
            ++indent;
        if (indent > 3 || indent == line.size() || (line[indent] != u'`' && line[indent] != u'~'))
            return;
        const QChar fence = line[indent];
        qsizetype run = 0;
        while (indent + run < line.size() && line[indent + run] == fence)
            ++run;
        const QStringView rest = QStringView(line).sliced(indent + run);
        if (length == 0) {
            if (run >= 3 && !(fence == u'`' && rest.contains(u'`'))) {
                character = fence;
                length = run;
            }
        } else if (fence == character && run >= length && trimmedSpacesAndTabs(rest).isEmpty()) {
            length = 0;
        }
    }
    bool open() const { return length > 0; }
};

} // namespace

QStringList markdownSegments(const QString& markdown)
{
    static const QRegularExpression referenceDefinition(u"^ {0,3}\\[[^\\]]+\\]:"_s);
    const QStringList lines = markdown.split(u'\n');
    QStringList segments;
    qsizetype segmentStart = 0;
    FenceTracker fence;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // A definition applies to the whole text; one shown inside fenced code is only code.
        if (!fence.open() && referenceDefinition.match(line).hasMatch())
            return {markdown};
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
