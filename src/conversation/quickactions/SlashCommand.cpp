#include "conversation/quickactions/SlashCommand.h"

namespace tarnwick::SlashCommand {

namespace {

// The index of the first unit at or after `from` for which `wanted(isSpace)` holds, or the length.
template <typename Predicate> qsizetype firstIndex(const QString& text, qsizetype from, Predicate wanted)
{
    qsizetype index = from;
    while (index < text.size() && !wanted(text.at(index).isSpace()))
        ++index;
    return index;
}

qsizetype firstNonSpace(const QString& text, qsizetype from)
{
    return firstIndex(text, from, [](bool isSpace) { return !isSpace; });
}

qsizetype firstSpace(const QString& text, qsizetype from)
{
    return firstIndex(text, from, [](bool isSpace) { return isSpace; });
}

// The index of the slash that starts the text after its blanks, if there is one.
std::optional<qsizetype> commandStart(const QString& text)
{
    const qsizetype slash = firstNonSpace(text, 0);
    if (slash == text.size() || text.at(slash) != u'/')
        return std::nullopt;
    return slash;
}

} // namespace

std::optional<QString> query(const QString& text)
{
    const std::optional<qsizetype> slash = commandStart(text);
    if (!slash)
        return std::nullopt;
    const qsizetype wordEnd = firstSpace(text, *slash + 1);
    return text.mid(*slash + 1, wordEnd - *slash - 1);
}

std::optional<QString> textAfterCommand(const QString& text)
{
    const std::optional<qsizetype> slash = commandStart(text);
    if (!slash)
        return std::nullopt;
    const qsizetype rest = firstNonSpace(text, firstSpace(text, *slash + 1));
    return text.mid(rest).trimmed();
}

} // namespace tarnwick::SlashCommand
