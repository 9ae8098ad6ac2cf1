/*
 * Accepts one exact form, without the program name: "-i -x a.png" gives "a.png", while "-x -i
 * a.png" gives nothing.
 */
#include "platform/capture/CaptureArguments.h"

namespace tarnwick {

QString captureUsage()
{
    return QStringLiteral("usage: tarnwick-screencapture -i -x PATH");
}

std::optional<QString> outputPathFromArguments(const QStringList& arguments)
{
    if (arguments.size() != 3 || arguments[0] != u"-i" || arguments[1] != u"-x" || arguments[2].isEmpty())
        return std::nullopt;
    return arguments[2];
}

} // namespace tarnwick
