#include "markdown/source/InlineMathDollars.h"

#include "markdown/source/ParseMarkdown.h"

#include <algorithm>
#include <vector>

namespace tarnwick {

namespace {

bool isAsciiWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Finds the opening "$" of every inline formula md4c reads that GitHub would not. md4c hands the
// formula's text as pieces of the buffer; a soft line break may come from elsewhere.
struct MoneyFinder {
    const QByteArray& utf8;
    std::vector<qsizetype> openers;
    bool inMath = false;
    qsizetype first = -1;
    qsizetype end = -1;

    void enterBlock(MD_BLOCKTYPE, const void*) { }
    void leaveBlock(MD_BLOCKTYPE) { }
    void enterSpan(MD_SPANTYPE type, const void*)
    {
        inMath = type == MD_SPAN_LATEXMATH;
        first = end = -1;
    }
    void leaveSpan(MD_SPANTYPE type)
    {
        if (type != MD_SPAN_LATEXMATH || !inMath)
            return;
        inMath = false;
        if (first <= 0 || end >= utf8.size() || utf8[first - 1] != '$' || utf8[end] != '$')
            return;
        const char after = end + 1 < utf8.size() ? utf8[end + 1] : ' ';
        if (isAsciiWhitespace(utf8[first]) || isAsciiWhitespace(utf8[end - 1]) || (after >= '0' && after <= '9'))
            openers.push_back(first - 1);
    }
    void text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size)
    {
        if (!inMath || type != MD_TEXT_LATEXMATH)
            return;
        const qsizetype offset = text - utf8.constData();
        if (offset < 0 || offset + static_cast<qsizetype>(size) > utf8.size())
            return;
        first = first < 0 ? offset : std::min(first, offset);
        end = std::max(end, offset + static_cast<qsizetype>(size));
    }
    bool stopped() const { return false; }
};

// Each pass escapes at least one "$"; a text that still needs more after these is one made to.
constexpr int maximumPasses = 8;

} // namespace

QByteArray withMoneyDollarsEscaped(const QByteArray& utf8)
{
    QByteArray text = utf8;
    if (!text.contains('$'))
        return text;
    for (int pass = 0; pass < maximumPasses; ++pass) {
        MoneyFinder finder {text, {}};
        parseMarkdown(text, finder);
        if (finder.openers.empty())
            break;
        // From the back, so that the positions before stay where they were.
        for (auto opener = finder.openers.rbegin(); opener != finder.openers.rend(); ++opener)
            text.insert(*opener, '\\');
    }
    return text;
}

} // namespace tarnwick
