#pragma once

#include <QList>
#include <QUrl>
#include <Qt>

#include <memory>

class QMimeData;

namespace tarnwick::AttachmentDragDrop {

// What file managers put beside "text/uri-list" when they copy files; some offer only this.
inline constexpr char16_t gnomeCopiedFilesType[] = u"x-special/gnome-copied-files";

// The local files the data carries: those of "text/uri-list", else those of the file managers'
// copied-files list. Web links are no files.
QList<QUrl> fileURLs(const QMimeData& data);
bool containsFileURLs(const QMimeData& data);

// The drop test every attachment drop target shares: the drag allows copying and carries files.
bool acceptsDrag(Qt::DropActions possibleActions, const QMimeData& data);

// What an import reads, copied at once: the files as URLs and the image, if any. The dragged data
// belongs to the drag and may be gone, or change, by the time an import would read it.
std::unique_ptr<QMimeData> snapshot(const QMimeData& data);

} // namespace tarnwick::AttachmentDragDrop
