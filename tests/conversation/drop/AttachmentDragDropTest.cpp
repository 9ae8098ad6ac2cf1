/*
 * Checks which drags count as carrying local files, and what a snapshot keeps of a drag's data.
 * The table builds MIME data, compares the file URLs read from it and then asks whether the drag
 * is accepted, which also needs the copy action to be offered. The snapshot cases destroy the
 * original before reading the copy, so the copy has to stand on its own.
 */
#include "conversation/drop/AttachmentDragDrop.h"

#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>

namespace tarnwick {
namespace {

using namespace AttachmentDragDrop;

const QUrl picture = QUrl::fromLocalFile(QStringLiteral("/home/user/picture.png"));
const QUrl notes = QUrl::fromLocalFile(QStringLiteral("/home/user/notes.txt"));
const QUrl webPage(QStringLiteral("https://example.com/picture.png"));

std::unique_ptr<QMimeData> uriList(const QList<QUrl>& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// The list a file manager puts on the clipboard: the operation on the first line, then one encoded
// URL per line. With the URI list as well, both formats name the same two files, and the table
// still expects two, not four.
std::unique_ptr<QMimeData> fileManagerCopy(bool withUriList)
{
    auto data = withUriList ? uriList({picture, notes}) : std::make_unique<QMimeData>();
    data->setData(QString::fromUtf16(gnomeCopiedFilesType), "copy\n" + picture.toEncoded() + "\n" + notes.toEncoded());
    return data;
}

struct DragCase {
    const char* name;
    // A function rather than the data itself: QMimeData cannot be copied, while the table's rows
    // must be.
    std::function<std::unique_ptr<QMimeData>()> data;
    Qt::DropActions actions;
    QList<QUrl> files;
    // Separate from the files, because a move-only drag does carry a file and is refused all the
    // same.
    bool accepted;
};

// Test names and failure messages show the case by its name.
void PrintTo(const DragCase& row, std::ostream* out)
{
    *out << row.name;
}

class DropTest : public testing::TestWithParam<DragCase> { };

TEST_P(DropTest, AcceptsCopyDragsThatCarryLocalFiles)
{
    const std::unique_ptr<QMimeData> data = GetParam().data();
    EXPECT_EQ(fileURLs(*data), GetParam().files);
    EXPECT_EQ(acceptsDrag(GetParam().actions, *data), GetParam().accepted);
}

// Two conditions decide each row. The offered actions must include copy, so copy-or-move passes
// while move-only and link-only fail; and at least one local file must be left, so a web link
// beside notes.txt passes with one file and a web link alone fails. A path given as plain text is
// not a file.
INSTANTIATE_TEST_SUITE_P(Drags, DropTest,
    testing::Values(DragCase {"onePicture", [] { return uriList({picture}); }, Qt::CopyAction, {picture}, true},
        DragCase {"twoFiles",
            [] {
                return uriList({picture, notes});
            },
            Qt::CopyAction, {picture, notes}, true},
        DragCase {"copyOrMove", [] { return uriList({picture}); }, Qt::CopyAction | Qt::MoveAction, {picture}, true},
        DragCase {"fileManagerCopy", [] { return fileManagerCopy(true); }, Qt::CopyAction, {picture, notes}, true},
        DragCase {"fileManagerListOnly", [] { return fileManagerCopy(false); }, Qt::CopyAction, {picture, notes}, true},
        DragCase {"webLinkAndFile",
            [] {
                return uriList({webPage, notes});
            },
            Qt::CopyAction, {notes}, true},
        DragCase {"webLinkOnly", [] { return uriList({webPage}); }, Qt::CopyAction, {}, false},
        DragCase {"plainText",
            [] {
                auto data = std::make_unique<QMimeData>();
                data->setText(picture.toLocalFile());
                return data;
            },
            Qt::CopyAction, {}, false},
        DragCase {"imageWithoutFile",
            [] {
                auto data = std::make_unique<QMimeData>();
                QImage image(4, 4, QImage::Format_ARGB32);
                image.fill(Qt::red);
                data->setImageData(image);
                return data;
            },
            Qt::CopyAction, {}, false},
        DragCase {"moveOnly", [] { return uriList({picture}); }, Qt::MoveAction, {picture}, false},
        DragCase {"linkOnly", [] { return uriList({picture}); }, Qt::LinkAction, {picture}, false},
        DragCase {"nothing", [] { return std::make_unique<QMimeData>(); }, Qt::CopyAction, {}, false}),
    [](const testing::TestParamInfo<DragCase>& row) { return std::string(row.param.name); });

TEST(DropSnapshot, KeepsTheFilesAndTheImageAfterTheDragIsGone)
{
    auto dragged = uriList({webPage, picture});
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    dragged->setImageData(image);
    dragged->setText(QStringLiteral("not copied"));
    const std::unique_ptr<QMimeData> copy = snapshot(*dragged);
    // Destroyed before the checks, as a drag's data is when the drag ends; a snapshot that still
    // pointed into it would fail here.
    dragged.reset();
    EXPECT_EQ(copy->urls(), QList<QUrl> {picture});
    ASSERT_TRUE(copy->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(copy->imageData()).size(), QSize(3, 2));
    // Compared by content and not with an empty string, because QMimeData can offer its URLs as
    // text when no plain text is set.
    EXPECT_FALSE(copy->text().contains(QStringLiteral("not copied")));
}

TEST(DropSnapshot, TurnsAFileManagerListIntoFileURLs)
{
    // The source is a temporary that is gone at the end of this statement, so the URLs must
    // already have been worked out and stored in the copy.
    const std::unique_ptr<QMimeData> copy = snapshot(*fileManagerCopy(false));
    EXPECT_EQ(copy->urls(), (QList<QUrl> {picture, notes}));
}

} // namespace
} // namespace tarnwick
