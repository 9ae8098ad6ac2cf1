/*
 * Reduces an HTML error page to a short message using regular expressions rather than a parser. A
 * body that does not look like HTML is turned away first; then the title is tried, and the page's
 * text only when the title is missing or says nothing beyond the status. Both paths share
 * textLines() for cleaning and withoutLeadingStatus() for dropping the number.
 */
#include "backend/HTMLErrorText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace tarnwick {

namespace {

constexpr qsizetype maximumLines = 3;

struct NamedEntity {
    QStringView name;
    char32_t code;
};

// What error pages use; others stay as written.
constexpr NamedEntity namedEntities[]
    = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u' '}};

bool looksLikeHTML(const QString& body)
{
    static const QRegularExpression start(
        QStringLiteral(R"(^\s*<(!doctype\s+html|html|head|body|title)\b)"), QRegularExpression::CaseInsensitiveOption);
    // The second test finds pages that put something else first, such as a comment or an XML
    // declaration.
    return start.match(body).hasMatch() || body.contains(QStringLiteral("<html"), Qt::CaseInsensitive);
}

QString decodedEntities(const QString& text)
{
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]+);"));
    QString decoded;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& match : entity.globalMatch(text)) {
        decoded += QStringView(text).sliced(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString name = match.captured(1);
        char32_t code = 0;
        if (name.startsWith(u"#x", Qt::CaseInsensitive))
            code = name.sliced(2).toUInt(nullptr, 16);
        else if (name.startsWith(u'#'))
            code = name.sliced(1).toUInt();
        else if (const auto* named = std::find_if(std::begin(namedEntities), std::end(namedEntities),
                     [&name](const NamedEntity& entry) { return entry.name == name; });
                 named != std::end(namedEntities))
            code = named->code;
        // An unknown name leaves the code at 0, so "&copy;" is copied through unchanged, as are
        // "&#0;" and numbers past the last Unicode code point, such as "&#9999999;". The digit
        // limits in the pattern keep each number within 32 bits.
        if (code > 0 && code <= 0x10FFFF)
            decoded += QString::fromUcs4(&code, 1);
        else
            decoded += match.captured(0);
    }
    decoded += QStringView(text).sliced(last);
    return decoded;
}

// The page's text: scripts, styles and comments dropped, block ends as line breaks, no tags.
QStringList textLines(QString html)
{
    // The \1 makes an element end at its own closing tag, and the \b keeps "<header>" from being
    // taken for "<head>". Since the head goes too, a title has to be read from the raw body
    // beforehand.
    static const QRegularExpression hidden(QStringLiteral(R"(<!--.*?-->|<(script|style|head)\b.*?</\1\s*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression blockBreak(
        QStringLiteral(R"(<(br|/?(p|div|h[1-6]|li|tr|center|pre|hr|table|ul|ol|body|section))\b[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    html.remove(hidden);
    html.replace(blockBreak, QStringLiteral("\n"));
    // Tags go before entities are decoded: "&lt;b&gt;" then stays visible as "<b>" instead of
    // being removed as a tag.
    html.remove(tag);
    QStringList lines;
    for (const QString& line : decodedEntities(html).split(u'\n')) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
    }
    return lines;
}

QString withoutLeadingStatus(const QString& text, int status)
{
    static const QRegularExpression separator(QStringLiteral(R"(^[\s:\-\x{2013}\x{2014}]+)"));
    const QString number = QString::number(status);
    if (!text.startsWith(number))
        return text;
    QString rest = text.sliced(number.size());
    // The number must stand alone. With status 502, "502 Bad Gateway" leaves " Bad Gateway" and
    // loses the space, while "5020 items" leaves "0 items" and is returned whole.
    if (!rest.isEmpty() && rest.front().isLetterOrNumber())
        return text;
    return rest.remove(separator);
}

} // namespace

std::optional<QString> htmlErrorText(const QString& body, int status)
{
    if (!looksLikeHTML(body))
        return std::nullopt;
    static const QRegularExpression title(QStringLiteral(R"(<title\b[^>]*>(.*?)</title\s*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch match = title.match(body); match.hasMatch()) {
        const QString text = withoutLeadingStatus(textLines(match.captured(1)).join(u' '), status);
        if (!text.isEmpty())
            return text;
    }
    QStringList lines = textLines(body);
    if (!lines.isEmpty())
        lines.first() = withoutLeadingStatus(lines.first(), status);
    // The first line is empty now if it held just the status. It is removed before the limit
    // applies, so that "502" in a heading does not use up one of the three lines.
    lines.removeAll(QString());
    if (lines.size() > maximumLines)
        lines.resize(maximumLines);
    return lines.join(u'\n');
}

} // namespace tarnwick
