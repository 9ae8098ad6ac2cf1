#include "support/RegularFile.h"

#include "support/TestFiles.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

TEST(RegularFile, OpensOnlyRegularFilesAndSaysWhyNot)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(u"plain.txt"_s);
    test::writeFile(plain, "hello");
    const QString fifo = dir.filePath(u"fifo.txt"_s);
    test::makeFifo(fifo);
    struct Case {
        QString path;
        QString reason; // empty when it opens
    };
    const Case cases[] = {
        {plain, {}},
        {fifo, u"Not a regular file"_s}, // and opening it does not wait for a writer
        {dir.path(), u"Not a regular file"_s},
        {u"/dev/zero"_s, u"Not a regular file"_s},
        {dir.filePath(u"missing.txt"_s), u"No such file or directory"_s},
        {plain + u"/below.txt"_s, u"Not a directory"_s},
    };
    for (const Case& c : cases) {
        RegularFile file(c.path);
        EXPECT_EQ(file.isOpen(), c.reason.isEmpty()) << c.path.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(file.errorText(), u"The file \""_s + c.path + u"\" couldn't be read: "_s + c.reason);
            EXPECT_EQ(file.readAtMost(100), std::nullopt);
        }
    }
}

TEST(RegularFile, ReadsAndCopiesNoMoreThanAllowed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"five"_s);
    test::writeFile(path, "12345");
    EXPECT_EQ(RegularFile(path).size(), 5);
    EXPECT_EQ(RegularFile(path).readAtMost(5), QByteArray("12345"));
    EXPECT_EQ(RegularFile(path).readAtMost(4), std::nullopt);

    QByteArray copy;
    QBuffer exact(&copy);
    exact.open(QIODevice::WriteOnly);
    EXPECT_EQ(RegularFile(path).copyAtMost(exact, 5), 5);
    EXPECT_EQ(copy, QByteArray("12345"));

    QByteArray partial;
    QBuffer tooSmall(&partial);
    tooSmall.open(QIODevice::WriteOnly);
    RegularFile larger(path);
    EXPECT_EQ(larger.copyAtMost(tooSmall, 4), std::nullopt);
    EXPECT_TRUE(partial.isEmpty()) << "nothing beyond the limit is written";
    EXPECT_EQ(larger.errorText(), u"The file \""_s + path + u"\" couldn't be read: The file is larger than expected"_s);
}

TEST(RegularFile, TrustsTheContentNotTheSize)
{
    // Kernel files claim no size and still have content, like a file that grew after its size was read.
    RegularFile status(u"/proc/self/status"_s);
    ASSERT_TRUE(status.isOpen());
    EXPECT_EQ(status.size(), 0);
    EXPECT_EQ(status.readAtMost(0), std::nullopt);
    const std::optional<QByteArray> whole = RegularFile(u"/proc/self/status"_s).readAtMost(1 << 20);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(whole->startsWith("Name:"));
}

TEST(ReadRegularFile, ReadsSmallRegularFilesOnly)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(u"small"_s);
    test::writeFile(small, "hello");
    EXPECT_EQ(readRegularFile(small, 5), QByteArray("hello"));
    EXPECT_EQ(readRegularFile(small, 4), std::nullopt) << "larger than the limit";

    const QString empty = dir.filePath(u"empty"_s);
    test::writeFile(empty, {});
    EXPECT_EQ(readRegularFile(empty, 5), QByteArray());

    EXPECT_EQ(readRegularFile(dir.filePath(u"missing"_s), 5), std::nullopt);
    EXPECT_EQ(readRegularFile(dir.path(), 5), std::nullopt) << "a directory";
    EXPECT_EQ(readRegularFile(small + u"/below-a-file"_s, 5), std::nullopt);
    EXPECT_EQ(readRegularFile(u"/dev/zero"_s, 5), std::nullopt) << "a device never ends";
}

TEST(ReadRegularFile, NeverBlocksOnAFifo)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"fifo"_s);
    test::makeFifo(fifo);
    EXPECT_EQ(readRegularFile(fifo, 1024), std::nullopt);
}

} // namespace
} // namespace tarnwick
