/*
 * Turns a readable case name into one GoogleTest accepts, in a single pass that holds each
 * underscore back until another letter or digit follows.
 */
#include "support/CaseName.h"

namespace tarnwick::test {

std::string testName(const QString& name)
{
    std::string result;
    bool separate = false;
    for (const QChar character : name) {
        const char16_t code = character.unicode();
        const bool letterOrDigit
            = (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') || (code >= u'0' && code <= u'9');
        if (!letterOrDigit) {
            // Stays false while the result is empty, so a leading run leaves no underscore; a
            // trailing run sets it, but nothing is appended afterwards.
            separate = !result.empty();
            continue;
        }
        if (separate)
            result += '_';
        separate = false;
        result += static_cast<char>(code);
    }
    return result;
}

} // namespace tarnwick::test
