/*
 * Builds a repeatable Markdown text by cycling through four numbered sections after a fixed
 * introduction.
 */
#include "support/StreamingAnswer.h"

using namespace Qt::StringLiterals;

namespace tarnwick::test {

QString streamingAnswer(qsizetype targetLength)
{
    const QString sections[] = {
        u"## Step %1\n\nThe function keeps **state** between calls and returns *early* when the input is empty; "
        u"see the [reference](https://example.com/docs) for `details` about the edge cases.\n\n"_s,
        u"```cpp\nint step%1(int value)\n{\n    // Doubles the value and adds one.\n    return value * 2 + 1;\n}\n```\n\n"_s,
        u"1. check the input %1\n2. compute the result\n3. report it\n\n- [ ] follow-up %1\n- [x] done\n\n"_s,
        u"| key | value |\n|-----|-------|\n| %1 | ok |\n| next | fine |\n\n> A quoted remark about step %1.\n\n"_s,
    };
    QString answer = u"Here is the answer with inline math $a^2 + b^2 = c^2$.\n\n$$\n\\sum_{k=1}^{n} k\n$$\n\n"_s;
    // Sections are added whole, so the text may pass the target by part of one, and a target
    // shorter than the introduction yields just that. Section 4 reuses the first template with the
    // number 4.
    for (int i = 0; answer.size() < targetLength; ++i)
        answer += sections[i % 4].arg(i);
    return answer;
}

} // namespace tarnwick::test
