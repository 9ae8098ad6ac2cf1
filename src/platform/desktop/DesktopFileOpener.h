#pragma once

#include "platform/desktop/FileOpening.h"

#include <QDBusConnection>

#include <functional>

namespace tarnwick {

// Opens files through the desktop's URL handler and shows them through the file manager's
// org.freedesktop.FileManager1 service on the session bus, else by opening their folder. Never
// runs a file and never builds a command line from a path.
class DesktopFileOpener final : public FileOpening {
public:
    using OpenURL = std::function<bool(const QUrl& url)>;

    // `openURL` defaults to QDesktopServices::openUrl.
    explicit DesktopFileOpener(OpenURL openURL = {}, QDBusConnection bus = QDBusConnection::sessionBus());

    void open(const QUrl& fileURL) override;
    // Asynchronous: the folder opens when the file manager's call fails.
    void showInFolder(const QUrl& fileURL) override;

    static constexpr char16_t fileManagerService[] = u"org.freedesktop.FileManager1";
    static constexpr char16_t fileManagerPath[] = u"/org/freedesktop/FileManager1";
    static constexpr char16_t fileManagerInterface[] = u"org.freedesktop.FileManager1";

private:
    OpenURL m_openURL;
    QDBusConnection m_bus;
};

} // namespace tarnwick
