#pragma once

#include <QChar>
#include <QStringView>

#include <optional>

namespace tarnwick {

// How md4c 0.4.8 reads the start of a line: its indentation, fences, list markers, rules and
// headings. The preprocessor, the segmenter and the renderer ask here, so that they never read a
// line differently from md4c or from one another.
//
// It counts UTF-16 units, not grapheme clusters: md4c reads bytes, and every character a line's
// structure rests on (space, tab, backtick, tilde, "-", "*", "+", digits, ".", ")", "#") is ASCII,
// one unit and one byte. A combining mark after a backtick joins it into one grapheme cluster, yet
// md4c still sees the backtick: counting clusters would miss a fence that md4c opens.
struct MarkdownLines {
    // Leading spaces and tabs in columns (a tab reaching the next multiple of four), and where they
    // end.
    struct Indentation {
        qsizetype columns = 0;
        qsizetype end = 0;
    };

    struct Fence {
        QChar character;
        qsizetype length = 0;

        friend bool operator==(const Fence&, const Fence&) = default;
    };

    // Which characters a list marker's number and the white space after it may be: md4c's own
    // (one to nine ASCII digits; a space, a tab or the line's end after it), or those of the
    // task-box rewrite (any characters with a Unicode numeric value; one character of Unicode white
    // space after it, which belongs to the marker).
    enum class MarkerCharacters : quint8 { md4c, unicode };

    // Only spaces and tabs.
    static bool isBlank(QStringView line);
    // The indentation of `line` from `from` on, its columns counted from `column`.
    static Indentation indentation(QStringView line, qsizetype from = 0, qsizetype column = 0);
    static QStringView withoutIndentation(QStringView line);
    // How many leading characters of `text` are `character`.
    static qsizetype prefixLength(QStringView text, QChar character);

    // The fence `line` opens at an indentation of at most three columns: three or more backticks
    // (with no backtick after them) or tildes.
    static std::optional<Fence> fenceOpening(QStringView line);
    // Whether `line`, at whatever indentation, is a run of at least the fence's characters followed
    // by spaces only: md4c 0.4.8 takes a fence line followed by a tab for code.
    static bool closesFence(QStringView line, const Fence& fence);
    // The fence `line` opens when it ends fenced code in a list item or a quote by standing outside
    // it (at most three columns in). md4c 0.4.8 skips the line's run of the ended fence's
    // character and reads a fence from what follows right after the run, keeping the skipped
    // character: "`~~~" opens a fence of backticks, three long, which "```" closes.
    static std::optional<Fence> fenceAfterEndedFence(QStringView line, const Fence& ended);

    // The length of the list marker that starts `text` ("-", "*", "+", or a number followed by "."
    // or ")"), with the white space the rewrite takes with it; 0 when there is none.
    static qsizetype listMarkerLength(QStringView text, MarkerCharacters characters = MarkerCharacters::md4c);
    // The column where the text of the list item `line` opens begins; nothing when it opens none.
    // After a marker followed by more than four columns of white space, or by nothing, the text
    // starts one column after the marker (the rest is indented code).
    static std::optional<qsizetype> listItemContentColumn(QStringView line);

    static bool isThematicBreak(QStringView line);
    static bool isAtxHeading(QStringView line);
    // Made of the characters of a table's delimiter row only, with a pipe and a dash.
    static bool mayBeDelimiterRow(QStringView line);
};

} // namespace tarnwick
