#include "markdown/math/EquationTags.h"

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// The index just after the group that opens at `open` ("{" … "}"), or -1 when it never closes.
qsizetype groupEnd(const QString& tex, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < tex.size(); ++i) {
        if (tex[i] == u'\\') {
            ++i; // an escaped character never opens or closes a group
        } else if (tex[i] == u'{') {
            ++depth;
        } else if (tex[i] == u'}' && --depth == 0) {
            return i + 1;
        }
    }
    return -1;
}

} // namespace

QString withTagsInline(const QString& tex)
{
    static const QString command = u"\\tag"_s;
    QString result;
    qsizetype copied = 0;
    for (qsizetype at = tex.indexOf(command); at >= 0; at = tex.indexOf(command, at + 1)) {
        qsizetype i = at + command.size();
        if (i < tex.size() && tex[i].isLetter())
            continue; // another command, such as \tagged
        qsizetype backslashes = 0;
        while (at - backslashes > 0 && tex[at - backslashes - 1] == u'\\')
            ++backslashes;
        if (backslashes % 2 == 1)
            continue; // "\\tag" is a line break before the word "tag"
        const bool starred = i < tex.size() && tex[i] == u'*';
        if (starred)
            ++i;
        while (i < tex.size() && tex[i].isSpace())
            ++i;
        if (i >= tex.size() || tex[i] != u'{')
            continue;
        const qsizetype end = groupEnd(tex, i);
        if (end < 0)
            break;
        const QString label = tex.sliced(i + 1, end - i - 2);
        result += tex.sliced(copied, at - copied);
        result += starred ? u" \\qquad \\mathrm{%1}"_s.arg(label) : u" \\qquad \\mathrm{(%1)}"_s.arg(label);
        copied = end;
        at = end - 1;
    }
    return copied == 0 ? tex : result + tex.sliced(copied);
}

} // namespace tarnwick
