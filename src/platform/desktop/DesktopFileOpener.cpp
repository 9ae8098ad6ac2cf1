/*
 * Hands a local file to the URL handler, or to the file manager when opening it would run it.
 * Showing a file is an asynchronous D-Bus call whose failure, or a missing bus connection, leads
 * back to the URL handler with the containing folder. Both entry points drop URLs that are not
 * local files.
 */
#include "platform/desktop/DesktopFileOpener.h"

#include "platform/desktop/RunnableFile.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace tarnwick {

namespace {

// A file manager that does not answer by then is taken as absent.
constexpr int showItemsTimeoutMs = 5000;

} // namespace

DesktopFileOpener::DesktopFileOpener(OpenURL openURL, QDBusConnection bus, QString service)
    : m_openURL(openURL ? std::move(openURL) : OpenURL(&QDesktopServices::openUrl)),
      m_bus(std::move(bus)),
      m_service(std::move(service))
{
}

void DesktopFileOpener::open(const QUrl& fileURL)
{
    if (!fileURL.isLocalFile())
        return;
    if (isRunnableFile(fileURL.toLocalFile())) {
        showInFolder(fileURL);
        return;
    }
    m_openURL(fileURL);
}

void DesktopFileOpener::showInFolder(const QUrl& fileURL)
{
    if (!fileURL.isLocalFile())
        return;
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(fileURL.toLocalFile()).absolutePath());
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, QString::fromUtf16(fileManagerPath),
        QString::fromUtf16(fileManagerInterface), QStringLiteral("ShowItems"));
    // ShowItems expects URIs, so the name is percent-encoded: "a b.txt" is sent as "a%20b.txt".
    call << QStringList {fileURL.toString(QUrl::FullyEncoded)} << QString();
    if (!m_bus.isConnected()) {
        m_openURL(folder);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, showItemsTimeoutMs));
    // The lambda holds copies of the folder and the handler instead of this, so the fallback still
    // works once the opener is gone. The watcher has no parent and has to delete itself.
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, [watcher, folder, openURL = m_openURL](QDBusPendingCallWatcher*) {
            if (watcher->isError())
                openURL(folder);
            watcher->deleteLater();
        });
}

} // namespace tarnwick
