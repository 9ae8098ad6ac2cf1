/*
 * Decides which local files a drag or paste carries and copies them out for later reading. The
 * drop test and the snapshot both go through fileURLs, so they agree on what counts as a file.
 * Images don't count for the drop test, yet a snapshot takes them along.
 */
#include "conversation/drop/AttachmentDragDrop.h"

#include <QImage>
#include <QMimeData>
#include <QStringView>

namespace tarnwick::AttachmentDragDrop {

namespace {

QList<QUrl> localFiles(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

// "copy" or "cut" on the first line, then one URL a line.
QList<QUrl> copiedFileURLs(const QMimeData& data)
{
    const QString list = QString::fromUtf8(data.data(QString::fromUtf16(gnomeCopiedFilesType)));
    QList<QUrl> urls;
    const QList<QStringView> lines = QStringView(list).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        urls.append(QUrl(lines[i].trimmed().toString()));
    return localFiles(urls);
}

} // namespace

QList<QUrl> fileURLs(const QMimeData& data)
{
    const QList<QUrl> listed = localFiles(data.urls());
    // Tests the filtered list, so data whose URLs are all web links still falls through to the
    // copied-files list.
    if (!listed.isEmpty())
        return listed;
    return copiedFileURLs(data);
}

bool containsFileURLs(const QMimeData& data)
{
    return !fileURLs(data).isEmpty();
}

bool acceptsDrag(Qt::DropActions possibleActions, const QMimeData& data)
{
    return possibleActions.testFlag(Qt::CopyAction) && containsFileURLs(data);
}

std::unique_ptr<QMimeData> snapshot(const QMimeData& data)
{
    auto copy = std::make_unique<QMimeData>();
    const QList<QUrl> files = fileURLs(data);
    if (!files.isEmpty())
        copy->setUrls(files);
    if (data.hasImage())
        copy->setImageData(data.imageData());
    return copy;
}

} // namespace tarnwick::AttachmentDragDrop
