/*
 * Helpers that prepare files, pictures and environment variables for tests. Problems with files
 * are reported as GoogleTest failures at the point where they occur.
 */
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarnwick::test {

void writeFile(const QString& path, const QByteArray& bytes)
{
    // A fatal assertion leaves only this function; the calling test runs on with its failure
    // recorded.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Fatal assertions need a void function, so this one records the failure and goes on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void makeFifo(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // An existing path makes mkfifo fail, so each FIFO needs a fresh name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

QFile::Permissions modeBits(const QFileInfo& info)
{
    constexpr auto ugo = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return info.permissions() & ugo;
}

QByteArray pngImage(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Only the pointer to `name` is kept, so the string must outlive the guard.
ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const std::optional<QByteArray>& value)
    : m_name(name)
{
    // A variable set to an empty value is still set, and is restored as such instead of being
    // removed.
    if (qEnvironmentVariableIsSet(name))
        m_previous = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (m_previous)
        qputenv(m_name, *m_previous);
    else
        qunsetenv(m_name);
}

} // namespace tarnwick::test
