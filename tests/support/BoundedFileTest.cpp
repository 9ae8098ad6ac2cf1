/*
 * Checks the file reader's size limit and its refusal of anything but regular files, then the
 * strictness of the UTF-8 decoder. Both report failure as nullopt, which the tests keep apart from
 * an empty result.
 */
#include "support/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarnwick {
namespace {

// The file is flushed and closed when `file` goes out of scope, so a caller can read it back at
// once.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ReadRegularFile, ReadsSmallRegularFilesOnly)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    write(small, "hello");
    // The limit is inclusive: five bytes pass with a limit of 5 and fail with 4.
    EXPECT_EQ(readRegularFile(small, 5), QByteArray("hello"));
    EXPECT_EQ(readRegularFile(small, 4), std::nullopt) << "larger than the limit";

    const QString empty = dir.filePath(QStringLiteral("empty"));
    write(empty, {});
    EXPECT_EQ(readRegularFile(empty, 5), QByteArray());

    EXPECT_EQ(readRegularFile(dir.filePath(QStringLiteral("missing")), 5), std::nullopt);
    EXPECT_EQ(readRegularFile(dir.path(), 5), std::nullopt) << "a directory";
    EXPECT_EQ(readRegularFile(small + QStringLiteral("/below-a-file"), 5), std::nullopt);
    EXPECT_EQ(readRegularFile(QStringLiteral("/dev/zero"), 5), std::nullopt) << "a device never ends";
}

TEST(ReadRegularFile, NeverBlocksOnAFifo)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Nothing ever opens the other end, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(readRegularFile(fifo, 1024), std::nullopt);
}

TEST(DecodeUtf8, TellsValidFromInvalidText)
{
    EXPECT_EQ(decodeUtf8(QByteArray("caf\xc3\xa9")), QStringLiteral("café"));
    // 0xE9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence that never follows.
    EXPECT_EQ(decodeUtf8(QByteArray("caf\xe9")), std::nullopt);
    EXPECT_EQ(decodeUtf8(QByteArray("\xc3")), std::nullopt) << "truncated sequence";
}

} // namespace
} // namespace tarnwick
