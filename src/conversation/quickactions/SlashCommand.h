#pragma once

#include <QString>

#include <optional>

namespace tarnwick::SlashCommand {

// A slash command is a "/" as the first non-blank character of the composer text, followed by its
// word up to the next white space. The text is read one UTF-16 unit at a time; white space is
// QChar::isSpace (separators, tabs and line breaks).

// The word after the slash (possibly empty) when the text starts with a slash command, else none.
std::optional<QString> query(const QString& text);

// What is left once the blank start and the command word are dropped, trimmed at both ends; none
// when the text does not start with a slash command.
std::optional<QString> textAfterCommand(const QString& text);

} // namespace tarnwick::SlashCommand
