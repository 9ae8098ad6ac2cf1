/*
 * Checks that RegularFile and readRegularFile open nothing but regular files and hand out nothing
 * beyond a byte limit. The table cases make or name a path, open it and compare the whole error
 * text. The later tests use files of known length and ask for exactly that length and for one byte
 * less. Refusals show up as nullopt, which the tests keep apart from an empty result. The fixed
 * paths under /dev and /proc tie these tests to Linux.
 */
#include "support/RegularFile.h"

#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::PrintTo;

// The path a case opens, made in the test's own folder.
using PathMaker = QString (*)(const QTemporaryDir& dir);

QString plainFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(u"plain.txt"_s);
    test::writeFile(path, "hello");
    return path;
}

QString fifo(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(u"fifo.txt"_s);
    test::makeFifo(path);
    return path;
}

// The path is made by a function because the table of cases is built before the fixture's
// temporary folder exists.
struct OpenCase {
    const char* name;
    PathMaker path;
    const char* reason; // empty when it opens
};

class RegularFileOpening : public ::testing::TestWithParam<OpenCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(RegularFileOpening, OpensOnlyRegularFilesAndSaysWhyNot)
{
    const QString path = GetParam().path(dir);
    const QString reason = QString::fromUtf8(GetParam().reason);
    RegularFile file(path);
    EXPECT_EQ(file.isOpen(), reason.isEmpty());
    if (!reason.isEmpty()) {
        EXPECT_EQ(file.errorText(), u"The file \""_s + path + u"\" couldn't be read: "_s + reason);
        // A file that did not open reads as nullopt, so callers cannot mistake it for an empty
        // one.
        EXPECT_EQ(file.readAtMost(100), std::nullopt);
    }
}

// belowAFile creates plain.txt first and then goes below it: the parent exists but is a file,
// which gives "Not a directory" and not the text of a missing path.
INSTANTIATE_TEST_SUITE_P(Paths, RegularFileOpening,
    ::testing::Values(OpenCase {"regularFile", plainFile, ""},
        // Opening a FIFO does not wait for a writer.
        OpenCase {"fifo", fifo, "Not a regular file"},
        OpenCase {"folder", [](const QTemporaryDir& dir) { return dir.path(); }, "Not a regular file"},
        OpenCase {"device", [](const QTemporaryDir&) { return u"/dev/zero"_s; }, "Not a regular file"},
        OpenCase {"missing", [](const QTemporaryDir& dir) { return dir.filePath(u"missing.txt"_s); },
            "No such file or directory"},
        OpenCase {"belowAFile", [](const QTemporaryDir& dir) { return plainFile(dir) + u"/below.txt"_s; },
            "Not a directory"}),
    test::CaseName());

TEST(RegularFile, ReadsAndCopiesNoMoreThanAllowed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"five"_s);
    test::writeFile(path, "12345");
    // Each check opens the file anew, so no read position carries over from the one before.
    EXPECT_EQ(RegularFile(path).size(), 5);
    EXPECT_EQ(RegularFile(path).readAtMost(5), QByteArray("12345"));
    // Five bytes against a limit of 4 are refused as a whole, not cut to "1234".
    EXPECT_EQ(RegularFile(path).readAtMost(4), std::nullopt);

    QByteArray copy;
    QBuffer exact(&copy);
    exact.open(QIODevice::WriteOnly);
    EXPECT_EQ(RegularFile(path).copyAtMost(exact, 5), 5);
    EXPECT_EQ(copy, QByteArray("12345"));

    QByteArray partial;
    QBuffer tooSmall(&partial);
    tooSmall.open(QIODevice::WriteOnly);
    // This one has a name, unlike the temporaries above, because its error text is read after the
    // copy failed.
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
    // With a claimed size of 0 and a limit of 0, a check of the size alone would let this pass;
    // only looking for content finds the excess.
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
    // An empty file is a success with no bytes, which differs from the nullopt below.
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
    // No one opens the other end, so a blocking open or read would hang here until a time limit
    // ends the test.
    EXPECT_EQ(readRegularFile(fifo, 1024), std::nullopt);
}

} // namespace
} // namespace tarnwick
