/*
 * Updates a copy from a text by comparing prefixes: against "Hello", a copy "Hel" gains "lo",
 * while "Help" is replaced whole.
 */
#include "support/FollowText.h"

namespace tarnwick {

bool followText(QString& copy, const QString& text)
{
    const QStringView followed(text);
    if (followed.size() >= copy.size() && followed.startsWith(copy)) {
        if (followed.size() == copy.size())
            return false;
        copy.append(followed.sliced(copy.size()));
        return true;
    }
    copy = followed.toString();
    return true;
}

} // namespace tarnwick
