#pragma once

#include "platform/desktop/FileOpening.h"

#include <QList>
#include <QUrl>

namespace tarnwick::test {

// Records what would have been opened or shown in a folder.
class RecordingFileOpener final : public FileOpening {
public:
    void open(const QUrl& fileURL) override { opened.append(fileURL); }
    void showInFolder(const QUrl& fileURL) override { shownInFolder.append(fileURL); }

    QList<QUrl> opened;
    QList<QUrl> shownInFolder;
};

} // namespace tarnwick::test
