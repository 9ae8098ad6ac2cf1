#include "platform/autostart/DesktopEntryExec.h"

#include <algorithm>

namespace tarnwick {
namespace {

bool isReserved(QChar c)
{
    // Desktop Entry reserved characters, and a carriage return, which no parser may take for a line end.
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

QString quotedArgument(const QString& argument)
{
    const bool needsQuotes = argument.isEmpty() || std::any_of(argument.cbegin(), argument.cend(), isReserved);
    QString quoted;
    if (needsQuotes)
        quoted += u'"';
    for (const QChar c : argument) {
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            quoted += u'\\';
        // A literal percent sign; a single one would start a field code.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    if (needsQuotes)
        quoted += u'"';
    return quoted;
}

// The general escapes of a string value, applied on top of the Exec quoting.
QString escapedStringValue(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The string escapes cover line breaks and tabs; no desktop entry can hold another control character.
bool isRepresentable(QChar c)
{
    return c.unicode() >= 0x20 ? c.unicode() != 0x7f : (c == u'\n' || c == u'\t' || c == u'\r');
}

} // namespace

std::optional<QString> desktopEntryExecValue(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments) {
        if (!std::all_of(argument.cbegin(), argument.cend(), isRepresentable))
            return std::nullopt;
        quoted.append(quotedArgument(argument));
    }
    return escapedStringValue(quoted.join(u' '));
}

} // namespace tarnwick
