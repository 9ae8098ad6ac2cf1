#pragma once

#include <QUrl>

namespace tarnwick {

// Opens local files and shows them in the file manager, as the desktop does.
class FileOpening {
public:
    virtual ~FileOpening() = default;

    // Opens the file with its default application. A file the desktop would run instead of open
    // is shown in its folder.
    virtual void open(const QUrl& fileURL) = 0;
    // Shows the file selected in the file manager's window of its folder.
    virtual void showInFolder(const QUrl& fileURL) = 0;
};

} // namespace tarnwick
