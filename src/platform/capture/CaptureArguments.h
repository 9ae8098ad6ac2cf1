#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

// The one line shown for any command line other than the one the capture service uses.
QString captureUsage();

// The output path of `tarnwick-screencapture -i -x PATH` (arguments without the program name);
// nothing for any other command line. "-x" (no sound) is accepted and has no effect here.
std::optional<QString> outputPathFromArguments(const QStringList& arguments);

} // namespace tarnwick
