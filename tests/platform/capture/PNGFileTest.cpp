/*
 * Writes a small image with writePNG and checks the file's contents, its permissions and the
 * folder around it. Success is nullopt and failure a one-line message; in both cases no stray
 * files may be left behind.
 */
#include "platform/capture/PNGFile.h"
#include "support/CaseName.h"

#include "TestFolders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// The factors keep the channels below 256 (at most 180 and 160) and give each pixel its own
// colour, so swapped or shifted pixels show up in a comparison.
QImage sample()
{
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 40, 200));
    }
    return image;
}

TEST(PNGFile, WritesThePixelsAsPNG)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shot.png"_s);
    ASSERT_EQ(writePNG(sample(), path), std::nullopt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), sample());
    EXPECT_EQ(test::folderEntries(dir.path()), QStringList {u"shot.png"_s}) << "no temporary file stays behind";
}

TEST(PNGFile, IsPrivateWhateverTheUmaskAndWhateverItReplaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shot.png"_s);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file can be read by others and the umask below masks nothing, so the result is
        // 0600 only if writePNG sets the mode itself.
        ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    }
    // The umask belongs to the whole process, so it is restored before the first ASSERT, which
    // would leave the test on failure.
    const mode_t previous = ::umask(0);
    const std::optional<QString> failure = writePNG(sample(), path);
    ::umask(previous);
    ASSERT_EQ(failure, std::nullopt);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PNGFile, ReplacesAnExistingFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shot.png"_s);
    {
        // The inner scope closes the file, so its contents are written out before writePNG
        // replaces it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    ASSERT_EQ(writePNG(sample(), path), std::nullopt);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), sample());
}

class PNGFileUnwritable : public ::testing::TestWithParam<test::UnwritablePath> { };

TEST_P(PNGFileUnwritable, IsReportedAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = GetParam().make(dir.path());
    ASSERT_FALSE(path.isEmpty());
    // Listed only after make() has run, since preparing the path may itself put something into the
    // folder.
    const QStringList before = test::folderEntries(dir.path());
    const std::optional<QString> failure = writePNG(sample(), path);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith(u"Cannot save the screenshot to "_s + path + u": "_s)) << failure->toStdString();
    EXPECT_FALSE(failure->contains(u'\n'));
    EXPECT_EQ(test::folderEntries(dir.path()), before);
    EXPECT_TRUE(test::folderEntries(path).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Paths, PNGFileUnwritable, ::testing::ValuesIn(test::unwritablePaths()), test::CaseName());

} // namespace
} // namespace tarnwick
