/*
 * Exercises the import of dropped files and pasted images into a conversation's folder: what is
 * accepted, which text a refusal carries and what the copy on disk looks like. The fixture keeps
 * two temporary folders, one for the files to drop and one below which the service makes its
 * copies. A table covers drops of a single item; separate tests cover what depends on several
 * items, such as the running total, numbered names and duplicates. The remaining tests deal with
 * file naming, a folder that cannot be used and the default location.
 */
#include "chat/AttachmentImportService.h"

#include "chat/AttachmentDestination.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using Kind = ConversationAttachment::Kind;

// 10 MB here means 10,485,760 bytes, so five such files make exactly the 52,428,800 bytes a
// conversation may hold.
constexpr qint64 tenMB = AttachmentImportService::maxFileBytes;

// Computes the checksum that ends each PNG chunk, one bit at a time: the register starts as all
// ones and is inverted at the end.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // char may be signed. Without the cast a byte such as 0x89 would be sign-extended and also
        // flip the upper 24 bits.
        crc ^= static_cast<quint8>(byte);
        // 0u - (crc & 1u) is all ones if the lowest bit is set and zero if not, so the polynomial
        // is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A chunk is a big-endian length, a four-letter type, the data and a checksum. The length counts
// the data alone, while the checksum covers type and data. An empty "IEND" chunk is thus 4 zero
// bytes, the type and 4 checksum bytes, 12 in all.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(static_cast<quint32>(data.size()), chunk.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return chunk + body + crc;
}

// A PNG whose header claims 20000 x 20000 pixels: decoding it would need 1.6 GB.
QByteArray decompressionBomb()
{
    // Width and height take 4 bytes each, then come five single bytes. The last three stay zero,
    // which selects the standard compression and filter methods and no interlacing. At 4 bytes a
    // pixel, 20000 x 20000 makes the 1.6 GB.
    QByteArray header(13, '\0');
    qToBigEndian(20000u, header.data());
    qToBigEndian(20000u, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    // qCompress puts a 4-byte length of its own in front of the zlib stream, and PNG wants the
    // bare stream, hence mid(4). The checksums have to be right, or a decoder could reject the
    // file as damaged before it considers the claimed size.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(QByteArray(4096, '\0')).mid(4)) + pngChunk("IEND", {});
}

// The helpers that the rows of ItemCase call are public, because a row's make is a plain function
// outside the class.
class AttachmentImport : public testing::Test {
public:
    // Only forms the path and creates nothing, which is what the rows for a missing file, a link
    // and a FIFO need.
    QString sourcePath(const QString& relativePath) const { return sources.filePath(relativePath); }

    // A file of `size` bytes (sparse) or of `content`.
    QString file(const QString& relativePath, qint64 size, const QByteArray& content = {}) const
    {
        const QString path = sources.filePath(relativePath);
        // Lets a relative path name folders, so that "a/notes.txt" and "b/notes.txt" can exist
        // side by side.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        // An ASSERT is not possible here, since it returns without a value and this method returns
        // a path.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        // A size of 0 therefore means the content as it is. Growing the file by resize writes no
        // data, which keeps files of 50 MB cheap.
        if (size > content.size())
            out.resize(size);
        return path;
    }

    QString folder(const QString& relativePath) const
    {
        const QString path = sources.filePath(relativePath);
        QDir().mkpath(path);
        return path;
    }

protected:
    // Builds the data of a drop from local file URLs. QMimeData cannot be copied, so it is handed
    // out through a pointer.
    static std::unique_ptr<QMimeData> drop(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }

    // existing is the number of file bytes the conversation already holds. The temporary drop
    // lives until the call has returned.
    AttachmentImportResult import(const QStringList& paths, qint64 existing = 0) const
    {
        return service.importAttachments(*drop(paths), sessionID, existing);
    }

    // Has to match the folder the service picks: the session id in lower case without braces.
    QString conversationFolder() const
    {
        return attachmentRoot.filePath(sessionID.toString(QUuid::WithoutBraces).toLower());
    }

    // Hidden entries are listed too, so a leftover temporary file would be noticed. If the folder
    // was never created the list is empty, which is also what a refused item should leave.
    QStringList copies() const
    {
        return QDir(conversationFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir sources;
    QTemporaryDir attachmentRoot;
    QUuid sessionID = QUuid::createUuid();
    // The path is read from attachmentRoot while this member is initialised, so attachmentRoot has
    // to be declared before it. The function keeps its own copy of the path.
    AttachmentImportService service {[root = attachmentRoot.path()] { return std::optional<QString>(root); }};
};

// The table is built before any fixture exists, so a row cannot hold a finished path. It holds a
// function that makes the file once the test passes its fixture in, and as a function pointer it
// can take only lambdas without captures.
struct ItemCase {
    const char* name;
    QString (*make)(const AttachmentImport& fixture); // the dropped path
    qint64 existing;
    std::optional<Kind> accepted; // else refused with `message`
    QString message;
    QString mimeType;
};

class AttachmentImportItem : public AttachmentImport, public testing::WithParamInterface<ItemCase> { };

TEST_P(AttachmentImportItem, IsAcceptedOrRefusedWithItsMessage)
{
    const ItemCase& c = GetParam();
    const QString path = c.make(*this);
    const AttachmentImportResult result = import({path}, c.existing);
    // A refused item still counts as handled; the refusal shows only in the error messages.
    EXPECT_TRUE(result.handled);
    if (!c.accepted) {
        EXPECT_EQ(result.errorMessages, QStringList {c.message});
        EXPECT_TRUE(result.attachments.isEmpty());
        EXPECT_EQ(copies(), QStringList()) << "a refused item leaves no copy";
        return;
    }
    // The test must stop here on an empty list, since first() needs an element. The messages are
    // printed to show why the item was refused.
    ASSERT_EQ(result.attachments.size(), 1) << result.errorMessages.join(u' ').toStdString();
    const ConversationAttachment& attachment = result.attachments.first();
    EXPECT_EQ(attachment.kind, *c.accepted);
    // For a link this is the link's own name, while the size below is that of its target, because
    // QFileInfo::size follows links.
    EXPECT_EQ(attachment.filename, QFileInfo(path).fileName());
    EXPECT_EQ(attachment.mimeType, c.mimeType);
    EXPECT_EQ(attachment.byteCount, QFileInfo(path).size());
    EXPECT_TRUE(attachment.isManagedLocalCopy);
    EXPECT_EQ(attachment.thumbnail.has_value(), *c.accepted == Kind::image);
    ASSERT_TRUE(attachment.localFileURL.has_value());
    const QFileInfo copy(attachment.localFileURL->toLocalFile());
    EXPECT_EQ(copy.absolutePath(), conversationFolder());
    EXPECT_EQ(copy.size(), attachment.byteCount);
}

// Limits are inclusive. With 50,000,000 bytes already in the conversation, a file of 2,428,800
// bytes brings it to exactly 52,428,800 and is accepted, while 2,428,801 is refused. The messages
// use the name that was dropped, for links too.
INSTANTIATE_TEST_SUITE_P(Items, AttachmentImportItem,
    testing::ValuesIn(std::vector<ItemCase> {
        {"file of exactly the limit",
            [](const AttachmentImport& f) { return f.file(QStringLiteral("exact.pdf"), tenMB); }, 0, Kind::file, {},
            QStringLiteral("application/pdf")},
        {"file over the limit", [](const AttachmentImport& f) { return f.file(QStringLiteral("big.pdf"), tenMB + 1); },
            0, {}, QStringLiteral("big.pdf exceeds the 10 MB file limit."), {}},
        {"file that fills the conversation",
            [](const AttachmentImport& f) { return f.file(QStringLiteral("fits.csv"), 2'428'800); }, 50'000'000,
            Kind::file, {}, QStringLiteral("text/csv")},
        {"file over the conversation limit",
            [](const AttachmentImport& f) { return f.file(QStringLiteral("over.pdf"), 2'428'801); }, 50'000'000, {},
            QStringLiteral("Adding over.pdf would exceed the 50 MB conversation file limit."), {}},
        // Images do not count towards the conversation's files: a valid PNG padded to 30 MB, on a full
        // conversation; their own limit is 50 MB each.
        {"image of any size",
            [](const AttachmentImport& f) {
                return f.file(QStringLiteral("huge.png"), 30 * 1024 * 1024, test::pngImage(8, 6, Qt::red));
            },
            52'428'800, Kind::image, {}, QStringLiteral("image/png")},
        {"image of exactly 50 MB",
            [](const AttachmentImport& f) {
                return f.file(
                    QStringLiteral("full.png"), AttachmentImportService::maxImageBytes, test::pngImage(8, 6, Qt::red));
            },
            0, Kind::image, {}, QStringLiteral("image/png")},
        {"image over 50 MB",
            [](const AttachmentImport& f) {
                return f.file(QStringLiteral("sparse.png"), AttachmentImportService::maxImageBytes + 1,
                    test::pngImage(8, 6, Qt::red));
            },
            0, {}, QStringLiteral("sparse.png exceeds the 50 MB image limit."), {}},
        {"SVG named as a PNG",
            [](const AttachmentImport& f) {
                // Where Qt has its SVG plugin it can recognise this content whatever the file is
                // called, so being readable by Qt is not enough for a file that claims to be a
                // PNG.
                return f.file(QStringLiteral("drawing.png"), 0,
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" "
                    "height=\"8\"/></svg>");
            },
            0, {}, QStringLiteral("drawing.png is not a readable image."), {}},
        {"link named as an image to another file",
            [](const AttachmentImport& f) {
                // The target's name decides the type, and "id_rsa" has no supported extension.
                // Otherwise a link with a harmless name could bring in any file.
                const QString link = f.sourcePath(QStringLiteral("photo.png"));
                QFile::link(f.file(QStringLiteral("id_rsa"), 0, "-----BEGIN KEY-----"), link);
                return link;
            },
            0, {}, QStringLiteral("photo.png is not a supported attachment type."), {}},
        {"link to an image",
            [](const AttachmentImport& f) {
                // The reverse case: the link has no extension, but its target is a PNG. The
                // attachment is still called "latest".
                const QString link = f.sourcePath(QStringLiteral("latest"));
                QFile::link(f.file(QStringLiteral("shot.png"), 0, test::pngImage(8, 6, Qt::red)), link);
                return link;
            },
            0, Kind::image, {}, QStringLiteral("image/png")},
        {"image extension in capitals",
            [](const AttachmentImport& f) {
                // The content is really a PNG. The expected "image/jpeg" shows that the MIME type
                // follows the extension, compared without case.
                return f.file(QStringLiteral("Photo.JPG"), 0, test::pngImage(8, 6, Qt::red));
            },
            0, Kind::image, {}, QStringLiteral("image/jpeg")},
        {"package", [](const AttachmentImport& f) { return f.folder(QStringLiteral("bundle.pages")); }, 0, {},
            QStringLiteral("bundle.pages is a package directory and is not supported."), {}},
        {"folder", [](const AttachmentImport& f) { return f.folder(QStringLiteral("folder")); }, 0, {},
            QStringLiteral("folder is not a supported attachment type."), {}},
        {"unsupported extension", [](const AttachmentImport& f) { return f.file(QStringLiteral("setup.exe"), 10); }, 0,
            {}, QStringLiteral("setup.exe is not a supported attachment type."), {}},
        {"no extension", [](const AttachmentImport& f) { return f.file(QStringLiteral("Makefile"), 10); }, 0, {},
            QStringLiteral("Makefile is not a supported attachment type."), {}},
        {"FIFO",
            [](const AttachmentImport& f) {
                // The extension is a supported one, so the refusal must come from the kind of
                // file. An ordinary blocking open would wait here for a writer and the test would
                // hang.
                const QString fifo = f.sourcePath(QStringLiteral("pipe.txt"));
                test::makeFifo(fifo);
                return fifo;
            },
            0, {}, QStringLiteral("Could not read pipe.txt."), {}},
        {"below a file",
            [](const AttachmentImport& f) {
                // A path that continues below a regular file cannot be resolved. It gives the same
                // message as a missing file.
                return f.file(QStringLiteral("notes.txt"), 5) + QStringLiteral("/inner.md");
            },
            0, {}, QStringLiteral("Could not read inner.md."), {}},
        {"missing", [](const AttachmentImport& f) { return f.sourcePath(QStringLiteral("gone.md")); }, 0, {},
            QStringLiteral("Could not read gone.md."), {}},
        {"not an image",
            [](const AttachmentImport& f) { return f.file(QStringLiteral("fake.png"), 0, "plain text, not an image"); },
            0, {}, QStringLiteral("fake.png is not a readable image."), {}},
        {"decompression bomb",
            [](const AttachmentImport& f) { return f.file(QStringLiteral("bomb.png"), 0, decompressionBomb()); }, 0, {},
            QStringLiteral("bomb.png is not a readable image."), {}},
    }),
    test::CaseName());

// The sixth file is refused on the total of the first five, although the conversation was empty
// before the drop. The five already accepted are kept.
TEST_F(AttachmentImport, LaterFilesOfOneDropCountEarlierOnes)
{
    QStringList paths;
    for (int i = 1; i <= 6; ++i)
        paths.append(file(QStringLiteral("part%1.pdf").arg(i), tenMB));
    const AttachmentImportResult result = import(paths);
    EXPECT_EQ(result.attachments.size(), 5) << "exactly 52,428,800 bytes are allowed";
    EXPECT_EQ(result.errorMessages,
        QStringList {QStringLiteral("Adding part6.pdf would exceed the 50 MB conversation file limit.")});
}

// The conversation has 100 bytes left and the text needs 50. The image comes first, because a
// wrongly counted image could only affect the items after it.
TEST_F(AttachmentImport, AnImageInTheSameDropLeavesTheFilesTotalAlone)
{
    const QString image = file(QStringLiteral("photo.png"), 0, test::pngImage(8, 6, Qt::red));
    const QString text = file(QStringLiteral("notes.txt"), 50);
    // Counted, the image would take the text past the limit.
    ASSERT_GT(QFileInfo(image).size(), 100 - 50);

    const AttachmentImportResult result
        = import({image, text}, AttachmentImportService::maxConversationFileBytes - 100);

    EXPECT_EQ(result.errorMessages, QStringList());
    ASSERT_EQ(result.attachments.size(), 2);
    EXPECT_EQ(result.attachments.at(0).kind, Kind::image);
    EXPECT_EQ(result.attachments.at(1).filename, QStringLiteral("notes.txt"));
}

TEST_F(AttachmentImport, AKernelFileBehindALinkIsRefusedByItsTargetsType)
{
    // A kernel file claims 0 bytes yet has content; a link named as text does not make it one (a
    // file that grows between the size check and the copy is refused by RegularFile::copyAtMost).
    const QString grown = sources.filePath(QStringLiteral("grown.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), grown));
    // Confirms the premise that the reported size is 0, so no size limit could be what refuses the
    // file.
    ASSERT_EQ(QFileInfo(grown).size(), 0);
    const AttachmentImportResult result = import({grown});
    EXPECT_TRUE(result.attachments.isEmpty());
    EXPECT_EQ(result.errorMessages, QStringList {QStringLiteral("grown.txt is not a supported attachment type.")});
    EXPECT_EQ(copies(), QStringList());
}

TEST_F(AttachmentImport, DuplicateNamesGetNumberedCopiesAndKeepTheirName)
{
    const QStringList paths {file(QStringLiteral("a/notes.txt"), 1), file(QStringLiteral("b/notes.txt"), 2),
        file(QStringLiteral("c/notes.txt"), 3)};
    AttachmentImportResult result = import(paths);
    // A separate import, which shows that numbering goes by what is already in the folder and not
    // just by the names within one drop.
    result.attachments.append(import({file(QStringLiteral("e/notes.txt"), 5)}).attachments);
    ASSERT_EQ(result.attachments.size(), 4);
    QStringList names;
    for (const ConversationAttachment& attachment : result.attachments) {
        names.append(attachment.localFileURL->fileName());
        EXPECT_EQ(attachment.filename, QStringLiteral("notes.txt"));
    }
    EXPECT_EQ(names,
        (QStringList {QStringLiteral("notes.txt"), QStringLiteral("notes-1.txt"), QStringLiteral("notes-2.txt"),
            QStringLiteral("notes-3.txt")}));
}

// On Linux a backslash and control characters are allowed in file names, so such a file can really
// be dropped. Each of them becomes one underscore in the copy's name: the character 0x01 and the
// newline give the two before "name". The attachment keeps the original name for display.
TEST_F(AttachmentImport, UnsafeNamesGiveASafeCopyInsideTheConversationFolder)
{
    const QString name = QStringLiteral("..\\..\\evil\x01\nname\x7f.txt");
    const AttachmentImportResult result = import({file(name, 7)});
    ASSERT_EQ(result.attachments.size(), 1);
    EXPECT_EQ(result.attachments.first().filename, name);
    EXPECT_EQ(copies(), QStringList {QStringLiteral(".._.._evil__name_.txt")});
}

struct SafeNameCase {
    const char* name;
    QString fileName;
    QString safe;
};

class SafeAttachmentFileName : public testing::TestWithParam<SafeNameCase> { };

// Replacement comes before the check for unusable names: "/" turns into "_" and is kept, while an
// empty name, "." and ".." become "attachment". The character 0x85 shows that control characters
// beyond ASCII are replaced as well.
TEST_P(SafeAttachmentFileName, IsOneNameWithoutControlsOrSeparators)
{
    EXPECT_EQ(safeAttachmentFileName(GetParam().fileName), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(Names, SafeAttachmentFileName,
    testing::ValuesIn(std::vector<SafeNameCase> {
        {"plain", QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {"separators", QStringLiteral("a/b\\c.txt"), QStringLiteral("a_b_c.txt")},
        {"tab", QStringLiteral("tab\there"), QStringLiteral("tab_here")},
        {"otherControl", QStringLiteral("c1") + QChar(0x85) + QStringLiteral("x"), QStringLiteral("c1_x")},
        {"dot", QStringLiteral("."), QStringLiteral("attachment")},
        {"twoDots", QStringLiteral(".."), QStringLiteral("attachment")},
        {"empty", QString(), QStringLiteral("attachment")},
        {"slashOnly", QStringLiteral("/"), QStringLiteral("_")},
    }),
    test::CaseName());

// The second "README" finds the first one on disk and gets "-1" at the end, as there is no
// extension to put it before. ".." is made into a usable name first and so stays inside the
// folder.
TEST(AttachmentDestination, UniqueFilesAreNumberedBeforeTheExtension)
{
    QTemporaryDir folder;
    QStringList created;
    for (const QString& name : {QStringLiteral("README"), QStringLiteral("README"), QStringLiteral("..")}) {
        const std::optional<CreatedFile> file = createUniqueFile(folder.path(), name);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(QFileInfo(file->path).absolutePath(), folder.path());
        created.append(QFileInfo(file->path).fileName());
    }
    EXPECT_EQ(
        created, (QStringList {QStringLiteral("README"), QStringLiteral("README-1"), QStringLiteral("attachment")}));
    EXPECT_FALSE(createUniqueFile(folder.filePath(QStringLiteral("README")), QStringLiteral("x.txt")).has_value())
        << "a folder that is a file";
}

TEST_F(AttachmentImport, CopiesNeverCarryTheExecuteBit)
{
    const QString script = file(QStringLiteral("run.sh"), 0, "#!/bin/sh\necho hi\n");
    // Sets the execute bits for owner, group and others on the source, so that a copy which took
    // over its permissions would fail below.
    QFile::setPermissions(
        script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    const AttachmentImportResult result = import({script});
    ASSERT_EQ(result.attachments.size(), 1);
    const QFile::Permissions permissions = QFile::permissions(result.attachments.first().localFileURL->toLocalFile());
    EXPECT_FALSE(permissions & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    QFile copy(result.attachments.first().localFileURL->toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("#!/bin/sh\necho hi\n"));
}

// The link and the original lead to the same file, so three dropped paths give one attachment. It
// takes the name that came first.
TEST_F(AttachmentImport, TheSameFileDroppedTwiceOrThroughALinkIsImportedOnce)
{
    const QString original = file(QStringLiteral("doc.md"), 3);
    const QString link = sources.filePath(QStringLiteral("link.md"));
    ASSERT_TRUE(QFile::link(original, link));
    const AttachmentImportResult result = import({original, link, original});
    ASSERT_EQ(result.attachments.size(), 1);
    EXPECT_EQ(result.attachments.first().filename, QStringLiteral("doc.md"));
}

// A pasted image has no name, so it gets one made from a fresh UUID in lower case, matched here by
// its 8-4-4-4-12 digit groups.
TEST_F(AttachmentImport, APastedImageBecomesAPNGUnlessFilesCameWithIt)
{
    QImage image(12, 9, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QMimeData pasted;
    pasted.setImageData(image);
    const AttachmentImportResult result = service.importAttachments(pasted, sessionID, 0);
    ASSERT_TRUE(result.handled);
    ASSERT_EQ(result.attachments.size(), 1);
    const ConversationAttachment& attachment = result.attachments.first();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^pasted-image-[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\.png$"))
                    .match(attachment.filename)
                    .hasMatch())
        << attachment.filename.toStdString();
    EXPECT_EQ(attachment.kind, Kind::image);
    EXPECT_EQ(attachment.mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(attachment.localFileURL->fileName(), attachment.filename);
    EXPECT_EQ(attachment.byteCount, QFileInfo(attachment.localFileURL->toLocalFile()).size());
    // Reading the copy back from disk shows that it is a complete image with the size that was
    // pasted.
    EXPECT_EQ(QImage(attachment.localFileURL->toLocalFile()).size(), QSize(12, 9));
    EXPECT_TRUE(attachment.isManagedLocalCopy);

    // Data can carry both file URLs and an image. The files win, and the image must not become a
    // second attachment.
    auto both = drop({file(QStringLiteral("with-image.txt"), 1)});
    both->setImageData(image);
    const AttachmentImportResult files = service.importAttachments(*both, sessionID, 0);
    ASSERT_EQ(files.attachments.size(), 1);
    EXPECT_EQ(files.attachments.first().filename, QStringLiteral("with-image.txt"));
}

// A web address is not a local file, even if it ends in ".png". handled is false and there is no
// message, which lets a caller tell this from a refused drop, where handled is true.
TEST_F(AttachmentImport, NeitherFilesNorAnImageIsNotHandled)
{
    QMimeData text;
    text.setText(QStringLiteral("just text"));
    text.setUrls({QUrl(QStringLiteral("https://example.com/picture.png"))});
    const AttachmentImportResult result = service.importAttachments(text, sessionID, 0);
    EXPECT_FALSE(result.handled);
    EXPECT_TRUE(result.attachments.isEmpty());
    EXPECT_TRUE(result.errorMessages.isEmpty());
}

struct UnavailableFolderCase {
    const char* name;
    bool belowAFile; // else there is no folder at all
};

class AttachmentImportWithoutAFolder : public AttachmentImport,
                                       public testing::WithParamInterface<UnavailableFolderCase> { };

// One message is expected for each item, in the order of the drop, with the same wording for files
// and images. The first failure must not end the import.
TEST_P(AttachmentImportWithoutAFolder, RefusesEveryItem)
{
    // Either there is no folder to use, or its path is that of a regular file, below which no
    // folder can be created.
    const std::optional<QString> root
        = GetParam().belowAFile ? std::optional<QString>(file(QStringLiteral("blocker"), 1)) : std::nullopt;
    const AttachmentImportService unavailable([root] { return root; });
    const AttachmentImportResult files = unavailable.importAttachments(
        *drop({file(QStringLiteral("one.txt"), 1), file(QStringLiteral("two.png"), 0, test::pngImage(8, 6, Qt::red))}),
        sessionID, 0);
    EXPECT_EQ(files.errorMessages,
        (QStringList {QStringLiteral("Could not import one.txt."), QStringLiteral("Could not import two.png.")}));
    // A pasted image has no file name to mention, so its failure has a message of its own.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QMimeData pasted;
    pasted.setImageData(image);
    const AttachmentImportResult paste = unavailable.importAttachments(pasted, sessionID, 0);
    EXPECT_TRUE(paste.handled);
    EXPECT_EQ(paste.errorMessages, QStringList {QStringLiteral("Could not import the pasted image.")});
}

INSTANTIATE_TEST_SUITE_P(Folders, AttachmentImportWithoutAFolder,
    testing::Values(UnavailableFolderCase {"none", false}, UnavailableFolderCase {"a file", true}), test::CaseName());

// dataHome is also the expected location if the variable is not set; it then has to name the
// default, ".local/share".
struct DataHomeCase {
    const char* name;
    bool setDataHome; // else the default one below the home folder
    const char* dataHome; // below the home folder
};

class AttachmentFolder : public testing::TestWithParam<DataHomeCase> { };

TEST_P(AttachmentFolder, DefaultsToTarnwickAttachmentsInTheUserDataFolder)
{
    // A home of our own, so that neither the real data folder nor Qt's test folders are touched.
    const QTemporaryDir home;
    const test::ScopedEnvironmentVariable homeVariable("HOME", QFile::encodeName(home.path()));
    const QString dataHome = home.filePath(QString::fromUtf8(GetParam().dataHome));
    // An XDG_DATA_HOME inherited from the surrounding session would otherwise decide the result of
    // the default row.
    const test::ScopedEnvironmentVariable dataVariable(
        "XDG_DATA_HOME", GetParam().setDataHome ? std::optional(QFile::encodeName(dataHome)) : std::nullopt);
    const std::optional<QString> folder = AttachmentImportService::defaultAttachmentDirectory();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, dataHome + QStringLiteral("/Tarnwick/Attachments"));
    // The home folder starts out empty, so the call must have created the folder and not merely
    // named it.
    EXPECT_TRUE(QFileInfo(*folder).isDir());
}

INSTANTIATE_TEST_SUITE_P(DataHomes, AttachmentFolder,
    testing::Values(DataHomeCase {"default", false, ".local/share"}, DataHomeCase {"XDG_DATA_HOME", true, "data"}),
    test::CaseName());

} // namespace
} // namespace tarnwick
