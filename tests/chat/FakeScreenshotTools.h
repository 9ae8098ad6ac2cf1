#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tarnwick::test {

// Small shell scripts that stand in for the screenshot program, written to a temporary folder.
// Each script gets the program's arguments ("-i", "-x", PATH) as $1..$3.
class FakeScreenshotTools {
public:
    FakeScreenshotTools();

    // Writes an executable script with `body` after the shebang line; returns its path.
    QString script(const QString& name, const QString& body) const;
    // A script that copies a small valid PNG to PATH and exits 0.
    QString savingPNG() const;
    // A script that records its process id in startedMarker() and then sleeps until terminated.
    QString hanging() const;
    QString startedMarker() const;
    // Path of a valid 40 x 30 PNG inside the folder.
    QString samplePNG() const;
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace tarnwick::test
