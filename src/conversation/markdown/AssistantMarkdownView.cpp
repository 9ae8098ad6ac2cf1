/*
 * Rewrites an answer's Markdown, line by line, into a form the parser can take, and decides which
 * links may be opened. The pass in preprocessed() is a small state machine: inside a formula or a
 * code fence lines go through as they are, and outside both they are tested for display math, then
 * for a fence opening, then for a task box. Formulas between double dollar signs become fenced
 * blocks marked math, and task boxes become ballot characters. The result also tells whether the
 * text ended inside an open block.
 */
#include "conversation/markdown/AssistantMarkdownView.h"

#include "conversation/markdown/UnicodeCharacters.h"

#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

const QString mathOpeningLine = u"```math"_s;
const QString closingFenceLine = u"```"_s;
const QString displayMathDelimiter = u"$$"_s;

struct MarkdownFence {
    // How many leading characters equal `character`.
    static qsizetype prefixLength(const QStringList& characters, const QString& character)
    {
        qsizetype length = 0;
        while (length < characters.size() && characters[length] == character)
            ++length;
        return length;
    }
};

// Both members refer to the list handed to listMarkerPrefix(), so end counts list entries and is
// no offset into a QString.
struct ListMarker {
    QString prefix;
    qsizetype end = 0; // index of the first character after the prefix
};

QString joined(const QStringList& characters, qsizetype from, qsizetype to)
{
    QString text;
    for (qsizetype i = from; i < to; ++i)
        text += characters[i];
    return text;
}

QString joined(const QStringList& characters, qsizetype from)
{
    return joined(characters, from, characters.size());
}

bool isLineSeparator(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Accepts a bullet or a number followed by a dot or closing bracket, and in both cases one
// whitespace entry after it. For "12. [x] done" the digits end at 2, the dot moves markerEnd to 3,
// and the space makes the prefix "12. " with end 4. A line that stops right after its marker gives
// nothing.
std::optional<ListMarker> listMarkerPrefix(const QStringList& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype markerEnd = 0;
    if (text[0] == u"-"_s || text[0] == u"*"_s || text[0] == u"+"_s) {
        markerEnd = 1;
    } else {
        while (markerEnd < text.size() && isNumberCharacter(text[markerEnd]))
            ++markerEnd;
        // A line made of digits alone has no entry left at markerEnd, so this test must come
        // before the one that reads it.
        if (markerEnd == 0 || markerEnd == text.size())
            return std::nullopt;
        if (text[markerEnd] != u"."_s && text[markerEnd] != u")"_s)
            return std::nullopt;
        ++markerEnd;
    }
    if (markerEnd >= text.size() || !isWhitespaceCharacter(text[markerEnd]))
        return std::nullopt;
    return ListMarker {joined(text, 0, markerEnd + 1), markerEnd + 1};
}

QString preprocessTaskListLine(const QString& line)
{
    // Every box has a "[": lines without one are left as they are without looking closer.
    if (!line.contains(u'['))
        return line;
    const QStringList characters = graphemeClusters(line);
    qsizetype indentation = 0;
    while (indentation < characters.size() && isWhitespaceCharacter(characters[indentation]))
        ++indentation;
    const QStringList rest = characters.sliced(indentation);
    const std::optional<ListMarker> marker = listMarkerPrefix(rest);
    if (!marker)
        return line;
    const qsizetype box = marker->end;
    if (rest.size() - box < 3 || rest[box] != u"["_s || rest[box + 2] != u"]"_s)
        return line;
    const QString mark = rest[box + 1];
    if (mark != u" "_s && mark != u"x"_s && mark != u"X"_s)
        return line;
    const QString ballot = mark == u" "_s ? u"\u2610"_s : u"\u2611"_s;
    return joined(characters, 0, indentation) + marker->prefix + ballot + joined(rest, box + 3);
}

// A closing run must use the opening character, be at least as long as the opening run and have
// nothing but spaces or tabs after it. For a fence opened with three backticks, four backticks
// close it, while three followed by a word do not.
bool closesCodeFence(const QString& trimmed, const QString& fenceCharacter, qsizetype fenceLength)
{
    if (!trimmed.startsWith(fenceCharacter))
        return false;
    const QStringList characters = graphemeClusters(trimmed);
    const qsizetype run = MarkdownFence::prefixLength(characters, fenceCharacter);
    return run > 0 && run >= fenceLength && trimmedSpacesAndTabs(joined(characters, run)).isEmpty();
}

// The one-line form "$$ formula $$": the formula, or nothing when the line is not one.
std::optional<QString> oneLineDisplayMath(const QString& trimmed)
{
    if (!trimmed.startsWith(displayMathDelimiter))
        return std::nullopt;
    const QStringList characters = graphemeClusters(trimmed);
    const qsizetype count = characters.size();
    // Five entries are the least that fit two delimiters with something between them, so "$$x$$"
    // yields "x" and "$$$$" is left as ordinary text.
    if (count < 5 || characters[0] != u"$"_s || characters[1] != u"$"_s || characters[count - 2] != u"$"_s
        || characters[count - 1] != u"$"_s)
        return std::nullopt;
    return trimmedSpacesAndTabs(joined(characters, 2, count - 2));
}

// The fence character and run length when the line opens a code fence.
std::optional<std::pair<QString, qsizetype>> codeFenceOpening(const QString& trimmed)
{
    if (!trimmed.startsWith(u'`') && !trimmed.startsWith(u'~'))
        return std::nullopt;
    const QStringList characters = graphemeClusters(trimmed);
    const QString fenceCharacter = characters.first();
    // The first entry of the list can be more than the bare fence character, for instance when a
    // combining mark follows it, so it is compared again in full.
    if (fenceCharacter != u"`"_s && fenceCharacter != u"~"_s)
        return std::nullopt;
    const qsizetype run = MarkdownFence::prefixLength(characters, fenceCharacter);
    if (run < 3)
        return std::nullopt;
    return std::pair {fenceCharacter, run};
}

// Keeps empty pieces: "a\n" gives "a" and an empty line, and an empty text gives one empty line.
// Joining the pieces with line feeds therefore restores a final line feed.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineSeparator(text[i])) {
            lines.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.sliced(start));
    return lines;
}

} // namespace

QString AssistantMarkdownView::preprocessedMarkdown(const QString& markdown)
{
    return preprocessed(markdown).markdown;
}

AssistantMarkdownView::Preprocessed AssistantMarkdownView::preprocessed(const QString& markdown)
{
    // At most one of the two states is active, because each is entered from the branches reached
    // when neither is set. An empty fenceCharacter means that no code fence is open.
    bool mathOpen = false;
    QString fenceCharacter;
    qsizetype fenceLength = 0;
    QStringList output;
    const QStringList lines = splitLines(markdown);
    output.reserve(lines.size());
    for (const QString& line : lines) {
        const QString trimmed = trimmedSpacesAndTabs(line);
        if (mathOpen) {
            if (trimmed == displayMathDelimiter) {
                output.append(closingFenceLine);
                mathOpen = false;
            } else {
                output.append(line);
            }
        } else if (!fenceCharacter.isEmpty()) {
            output.append(line);
            // The closing line is copied before the state is cleared, so the fence reaches the
            // parser complete.
            if (closesCodeFence(trimmed, fenceCharacter, fenceLength)) {
                fenceCharacter.clear();
                fenceLength = 0;
            }
        } else if (trimmed == displayMathDelimiter) {
            output.append(mathOpeningLine);
            mathOpen = true;
        } else if (const std::optional<QString> formula = oneLineDisplayMath(trimmed)) {
            // The fence needs lines of its own, so one input line turns into three here and output
            // may grow longer than lines.
            output.append({mathOpeningLine, *formula, closingFenceLine});
        } else if (const auto fence = codeFenceOpening(trimmed)) {
            output.append(line);
            fenceCharacter = fence->first;
            fenceLength = fence->second;
        } else {
            output.append(preprocessTaskListLine(line));
        }
    }
    // An unfinished formula gets a closing fence so that it still parses as one block, while
    // mathOpen stays true and reports it as open. An unclosed code fence is left alone, since
    // Markdown lets it run to the end of the text.
    if (mathOpen)
        output.append(closingFenceLine);
    return Preprocessed {output.join(u'\n'), mathOpen || !fenceCharacter.isEmpty()};
}

// Works as an allow list: a relative link has an empty scheme and is refused, as are file and
// javascript links.
bool AssistantMarkdownView::canOpenMarkdownURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s;
}

} // namespace tarnwick
