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

    static constexpr char16_t fileManagerService[] = u"org.freedesktop.FileManager1";
    static constexpr char16_t fileManagerPath[] = u"/org/freedesktop/FileManager1";
    static constexpr char16_t fileManagerInterface[] = u"org.freedesktop.FileManager1";

    // `openURL` defaults to QDesktopServices::openUrl; `service` is the file manager's bus name.
    explicit DesktopFileOpener(OpenURL openURL = {}, QDBusConnection bus = QDBusConnection::sessionBus(),
        QString service = QString::fromUtf16(fileManagerService));

    void open(const QUrl& fileURL) override;
    // Asynchronous: the folder opens when the file manager's call fails.
    void showInFolder(const QUrl& fileURL) override;

private:
    OpenURL m_openURL;
    QDBusConnection m_bus;
    QString m_service;
};

} // namespace tarnwick
