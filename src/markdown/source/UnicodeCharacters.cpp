/*
 * Splits text into grapheme clusters and answers property questions through ICU. The tests look at
 * a cluster's first code point only, so combining marks after it change nothing, and an empty
 * cluster has neither property.
 */
#include "markdown/source/UnicodeCharacters.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace tarnwick {

namespace {

// An unpaired surrogate comes back as its own unit value.
char32_t firstCodePoint(QStringView cluster)
{
    if (cluster.isEmpty())
        return 0;
    if (cluster.size() > 1 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate())
        return QChar::surrogateToUcs4(cluster[0], cluster[1]);
    return cluster[0].unicode();
}

// Narrower than the White_Space test: line feeds and other line ends are not matched, so trimming
// keeps them.
bool isSpaceOrTab(char32_t c)
{
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

} // namespace

QStringList graphemeClusters(QStringView text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), static_cast<int>(text.size()));
    qsizetype start = 0;
    // The finder starts at position 0, so the first boundary it reports already ends the first
    // cluster; empty text yields an empty list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        clusters.append(text.sliced(start, end - start).toString());
        start = end;
    }
    return clusters;
}

bool isWhitespaceCharacter(QStringView cluster)
{
    return !cluster.isEmpty() && u_hasBinaryProperty(static_cast<UChar32>(firstCodePoint(cluster)), UCHAR_WHITE_SPACE);
}

bool isNumberCharacter(QStringView cluster)
{
    return !cluster.isEmpty()
        && u_getIntPropertyValue(static_cast<UChar32>(firstCodePoint(cluster)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every space separator and the tab lie in the Basic Multilingual Plane.
    while (begin < end && isSpaceOrTab(text[begin].unicode()))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace tarnwick
