#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <optional>

namespace tarnwick::test {

// Writes `bytes` to `path`, creating missing parent folders; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
void makeFifo(const QString& path);
// The owner, group and other bits of a file's mode; Qt's permissions() adds the current user's.
QFile::Permissions modeBits(const QFileInfo& info);

// A PNG of the given size filled with one colour.
QByteArray pngImage(int width, int height, QColor colour);

// Sets (or, with no value, unsets) one environment variable for the lifetime of the guard.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const std::optional<QByteArray>& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_previous;
};

} // namespace tarnwick::test
