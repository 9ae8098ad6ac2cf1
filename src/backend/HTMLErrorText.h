#pragma once

#include <QString>

#include <optional>

namespace tarnwick {

// What an error answer's body says when it is an HTML page (a proxy's or a gateway's) rather than
// the service's own text: the page's title, else its text without tags in at most three lines,
// white space collapsed and a leading `status` dropped ("502 Bad Gateway" reads "Bad Gateway").
// Empty when the page holds no text; none when the body is not HTML.
std::optional<QString> htmlErrorText(const QString& body, int status);

} // namespace tarnwick
