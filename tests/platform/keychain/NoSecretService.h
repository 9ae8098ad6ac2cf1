#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::test {

// Cuts this process off from every Secret Service: a session bus address where nothing listens and
// no display, so nothing can be autostarted, and a fresh, empty home and XDG folders, so anything a
// fall-back writes would show. Must run before the process first touches D-Bus; call it from a
// namespace-scope initializer. Returns the home folder.
QString cutOffFromSecretService();

// Every file and folder below `path`.
QStringList entriesUnder(const QString& path);

} // namespace tarnwick::test
