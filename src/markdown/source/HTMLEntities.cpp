/*
 * Turns one entity reference into its text: a numeric one through its code point, a named one
 * through a table built on first use. The view must hold exactly one reference; names are matched
 * with their case, and input of another shape comes back unchanged.
 */
#include "markdown/source/HTMLEntities.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// The named references answers use in practice; the full HTML table has over two thousand.
const QHash<QString, char16_t>& namedEntities()
{
    // Each value is a single UTF-16 unit, so a character above U+FFFF does not fit in this table.
    static const QHash<QString, char16_t> entities {
        {u"amp"_s, u'&'},
        {u"lt"_s, u'<'},
        {u"gt"_s, u'>'},
        {u"quot"_s, u'"'},
        {u"apos"_s, u'\''},
        {u"nbsp"_s, u'\u00A0'},
        {u"copy"_s, u'\u00A9'},
        {u"reg"_s, u'\u00AE'},
        {u"trade"_s, u'\u2122'},
        {u"hellip"_s, u'\u2026'},
        {u"mdash"_s, u'\u2014'},
        {u"ndash"_s, u'\u2013'},
        {u"laquo"_s, u'\u00AB'},
        {u"raquo"_s, u'\u00BB'},
        {u"times"_s, u'\u00D7'},
        {u"divide"_s, u'\u00F7'},
        {u"deg"_s, u'\u00B0'},
        {u"plusmn"_s, u'\u00B1'},
        {u"middot"_s, u'\u00B7'},
        {u"bull"_s, u'\u2022'},
        {u"euro"_s, u'\u20AC'},
        {u"pound"_s, u'\u00A3'},
        {u"yen"_s, u'\u00A5'},
        {u"cent"_s, u'\u00A2'},
        {u"sect"_s, u'\u00A7'},
        {u"para"_s, u'\u00B6'},
        {u"larr"_s, u'\u2190'},
        {u"rarr"_s, u'\u2192'},
        {u"uarr"_s, u'\u2191'},
        {u"darr"_s, u'\u2193'},
        {u"harr"_s, u'\u2194'},
        {u"le"_s, u'\u2264'},
        {u"ge"_s, u'\u2265'},
        {u"ne"_s, u'\u2260'},
        {u"asymp"_s, u'\u2248'},
        {u"infin"_s, u'\u221E'},
        {u"lsquo"_s, u'\u2018'},
        {u"rsquo"_s, u'\u2019'},
        {u"ldquo"_s, u'\u201C'},
        {u"rdquo"_s, u'\u201D'},
    };
    return entities;
}

} // namespace

QString decodedHTMLEntity(QStringView entity)
{
    // Three characters leave a body of at least one, so "&;" stays as written.
    if (entity.size() < 3 || !entity.startsWith(u'&') || !entity.endsWith(u';'))
        return entity.toString();
    const QStringView body = entity.sliced(1, entity.size() - 2);
    if (body.startsWith(u'#')) {
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        bool ok = false;
        // "&#x41;" skips "#x" and reads 41 in base 16, "&#65;" skips "#" and reads 65 in base 10;
        // both give "A". Without digits, as in "&#;", `ok` turns false.
        const qulonglong value = body.sliced(hex ? 2 : 1).toULongLong(&ok, hex ? 16 : 10);
        // Zero, surrogates and values past the end of Unicode are replaced; a number too long for
        // 64 bits already fails in `ok`.
        if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return QString(QChar::ReplacementCharacter);
        const char32_t codePoint = static_cast<char32_t>(value);
        // Above U+FFFF this makes two QChars, so the result's size can be 2.
        return QString::fromUcs4(&codePoint, 1);
    }
    const auto found = namedEntities().constFind(body.toString());
    return found == namedEntities().constEnd() ? entity.toString() : QString(QChar(found.value()));
}

} // namespace tarnwick
