/*
 * Builds large tables and code samples by repetition, so equal arguments give equal texts.
 */
#include "support/LargeInputs.h"

using namespace Qt::StringLiterals;

namespace tarnwick::test {

// Two columns and one row give "x|x|", "---|---|" and "a", each after the prefix, with no line
// feed at the end.
QString craftedTable(int columns, int rows, const QString& linePrefix)
{
    return linePrefix + u"x|"_s.repeated(columns) + u'\n' + linePrefix + u"---|"_s.repeated(columns)
        + (u'\n' + linePrefix + u"a"_s).repeated(rows);
}

QString tableOfRows(int rows)
{
    QString table = u"| id | name | value |\n|---|---|---:|"_s;
    // Row 3 reads "| 3 | item 3 | 21 |".
    for (int row = 0; row < rows; ++row)
        table += u"\n| %1 | item %1 | %2 |"_s.arg(row).arg(row * 7);
    return table;
}

std::pair<QString, QString> highlightedCode(qsizetype length)
{
    QString code;
    QString html;
    // Adds whole lines only, so the code may pass the length by less than a line; a length of zero
    // gives two empty strings.
    for (int line = 0; code.size() < length; ++line) {
        code += u"    if (value%1 < limit && flag) { total += value%1; } // step %1\n"_s.arg(line);
        html += u"    <span class=\"hljs-keyword\">if</span> (value%1 &lt; limit &amp;&amp; flag) { total += "
                u"value%1; } <span class=\"hljs-comment\">// step %1</span>\n"_s.arg(line);
    }
    return {code, html};
}

} // namespace tarnwick::test
