#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick::test {

// Runs xdotool with space-separated commands within the liveness limit; its exit status, or -1
// when it did not finish.
int xdotool(const QString& commands);
// Like xdotool(), but answers what it printed; empty when it failed or printed nothing.
QByteArray xdotoolOutput(const QString& commands);

} // namespace tarnwick::test
