/*
 * Takes an interactive screenshot into a PNG file and returns it as an image. A capture first
 * settles on a folder, trying the preferred one, the Desktop and then the private one, and builds
 * a file name in it. It then awaits the capture function chosen at construction, narrows the
 * file's mode and loads the image. The warning or notice from choosing the folder travels with the
 * result, so the caller can tell the user where the file went.
 */
#include "chat/ScreenshotCaptureService.h"

#include "chat/PortalScreenshot.h"
#include "chat/ScreenshotCaptureError.h"
#include "chat/ScreenshotTool.h"
#include "platform/portal/DesktopSession.h"
#include "support/PrivateFolder.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

bool isUsableDirectory(const QUrl& url)
{
    // An empty URL is not a local file, so an unset folder counts as unusable and the next one is
    // tried.
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isDir())
        return false;
    // Permission bits answer yes to root everywhere; only creating a file tells for sure.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".tarnwick-write-probe-XXXXXX")));
    // The probe file is removed again when `probe` goes out of scope.
    return probe.open();
}

// Whatever the tool left: a regular file gets mode 0600 through its open descriptor.
void makePrivate(const QString& path)
{
    // O_NOFOLLOW refuses a symbolic link at the path, and O_NONBLOCK keeps a FIFO there from
    // blocking the open. Working on the descriptor means the file that is checked is the very one
    // whose mode changes.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat info { };
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))
        ::fchmod(descriptor, S_IRUSR | S_IWUSR);
    ::close(descriptor);
}

} // namespace

ScreenshotCaptureService::ScreenshotCaptureService(SettingsProvider settingsProvider, QString toolPath,
    DirectoryProvider desktopDirectoryProvider, DirectoryProvider privateDirectoryProvider)
    : ScreenshotCaptureService(std::move(settingsProvider), programCapture(std::move(toolPath)),
        std::move(desktopDirectoryProvider), std::move(privateDirectoryProvider))
{
}

ScreenshotCaptureService::ScreenshotCaptureService(SettingsProvider settingsProvider, CaptureToFile captureToFile,
    DirectoryProvider desktopDirectoryProvider, DirectoryProvider privateDirectoryProvider)
    : m_settingsProvider(std::move(settingsProvider)),
      m_captureToFile(std::move(captureToFile)),
      m_desktopDirectoryProvider(std::move(desktopDirectoryProvider)),
      m_privateDirectoryProvider(std::move(privateDirectoryProvider))
{
}

ScreenshotCaptureService::CaptureToFile ScreenshotCaptureService::programCapture(QString toolPath)
{
    // The lambda owns the tool path and copies it for each run, so it can be called repeatedly and
    // does not depend on the service.
    return [toolPath = std::move(toolPath)](QString pngPath, std::stop_token token) {
        return runScreenshotTool(
            toolPath, {QStringLiteral("-i"), QStringLiteral("-x"), std::move(pngPath)}, std::move(token));
    };
}

ScreenshotCaptureService::CaptureToFile ScreenshotCaptureService::sessionCapture()
{
    // The kind of session is decided once, when this function is called, not at each capture.
    if (desktopSessionKind(QProcessEnvironment::systemEnvironment()) == DesktopSessionKind::x11)
        return programCapture(defaultToolPath());
    return [](QString pngPath, std::stop_token token) {
        return capturePortalScreenshot(QDBusConnection::sessionBus(), std::move(pngPath), std::move(token));
    };
}

QCoro::Task<CapturedScreenshot> ScreenshotCaptureService::captureInteractive(std::stop_token token)
{
    // Everything taken from the service is read before the first suspension, so the service need
    // not outlive the capture.
    const QUrl preferred = m_settingsProvider().screenshotDirectory;
    // Throws when no folder can be used, which ends the capture before the tool or portal is asked
    // for anything.
    const ResolvedDirectory directory
        = resolvedScreenshotDirectory(preferred, m_desktopDirectoryProvider(), m_privateDirectoryProvider());
    const QUrl file = pngURL(directory.url, QDateTime::currentDateTime(),
        QUuid::createUuid().toString(QUuid::WithoutBraces), QTimeZone::systemTimeZone());
    QCoro::Task<void> capture = m_captureToFile(file.toLocalFile(), std::move(token));

    co_await std::move(capture);

    // Done before the image is read, and without reporting a failure: a mode that cannot be
    // changed does not fail the capture.
    makePrivate(file.toLocalFile());
    QImage image(file.toLocalFile());
    // Also true when the capture ended normally but left no file. A file that cannot be decoded
    // stays in the folder.
    if (image.isNull())
        throw ScreenshotCaptureError::unreadableImage();
    // The pointer is read after the capture, so this is where it stands once the selection is
    // over.
    co_return CapturedScreenshot {file, std::move(image), QPointF(QCursor::pos()), directory.warning, directory.notice};
}

ScreenshotCaptureService::ResolvedDirectory ScreenshotCaptureService::resolvedScreenshotDirectory(
    const QUrl& preferredDirectory, const QUrl& desktopDirectory, const QUrl& privateDirectory)
{
    if (isUsableDirectory(preferredDirectory))
        return {preferredDirectory, std::nullopt, std::nullopt};
    if (isUsableDirectory(desktopDirectory))
        return {desktopDirectory,
            QStringLiteral("The selected screenshot folder is unavailable. Saving screenshots to Desktop instead."),
            std::nullopt};
    // A true result from preparePrivateFolder means failure. The URL is tested first because
    // defaultPrivateDirectory may return an empty one.
    if (!privateDirectory.isLocalFile() || preparePrivateFolder(privateDirectory.toLocalFile()))
        throw ScreenshotCaptureError::screenshotFolderUnavailable();
    return {privateDirectory, std::nullopt,
        QStringLiteral("The selected screenshot folder and Desktop are unavailable. Saving screenshots to a "
                       "private folder instead.")};
}

QUrl ScreenshotCaptureService::shownScreenshotDirectory(
    const QUrl& preferredDirectory, const QUrl& desktopDirectory, const QUrl& privateDirectory)
{
    for (const QUrl& directory : {preferredDirectory, desktopDirectory}) {
        if (directory.isLocalFile() && QFileInfo(directory.toLocalFile()).isDir())
            return directory;
    }
    // Returned without a check, so it may name a folder that does not exist yet, or be empty.
    return privateDirectory;
}

QUrl ScreenshotCaptureService::defaultPrivateDirectory()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QUrl() : QUrl::fromLocalFile(QDir(cache).filePath(QStringLiteral("Tarnwick/Screenshots")));
}

QUrl ScreenshotCaptureService::pngURL(
    const QUrl& directory, const QDateTime& date, const QString& uuidString, const QTimeZone& timeZone)
{
    // The C locale keeps the digits ASCII whatever the user's language; a time of 09:05:07 ends
    // the stamp with "090507".
    const QString stamp = QLocale::c().toString(date.toTimeZone(timeZone), QStringLiteral("yyyyMMdd-HHmmss"));
    // The suffix keeps two captures within one second apart. It expects a UUID without braces, as
    // a brace would take one of the eight characters.
    const QString name = QStringLiteral("tarnwick-%1-%2.png").arg(stamp, uuidString.left(8).toLower());
    return QUrl::fromLocalFile(QDir(directory.toLocalFile()).filePath(name));
}

QString ScreenshotCaptureService::defaultToolPath()
{
    // Needs an existing QCoreApplication, from which Qt learns the binary's folder.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tarnwick-screencapture"));
}

} // namespace tarnwick
