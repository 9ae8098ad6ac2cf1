#pragma once

#include "chat/ScreenshotCapturing.h"
#include "model/TarnwickSettings.h"

#include <QDateTime>
#include <QTimeZone>

#include <functional>

namespace tarnwick {

// Captures into a timestamped PNG in the user's screenshot folder, readable by the user alone
// (0600), with the screenshot program or the desktop's Screenshot portal. Keeps no state: every
// capture is one call.
class ScreenshotCaptureService final : public ScreenshotCapturing {
public:
    using SettingsProvider = std::function<TarnwickSettings()>;
    using DirectoryProvider = std::function<QUrl()>;
    // Takes the interactive screenshot into the PNG file at the path, failing as
    // ScreenshotCapturing says.
    using CaptureToFile = std::function<QCoro::Task<void>(QString pngPath, std::stop_token token)>;

    struct ResolvedDirectory {
        QUrl url;
        std::optional<QString> warning; // the chosen folder is unusable: the Desktop takes the capture
        std::optional<QString> notice; // no folder of the user's is usable: the private one takes it
    };

    // `toolPath` is the program run as `-i -x PATH`; `desktopDirectoryProvider` gives the first
    // fallback folder and `privateDirectoryProvider` the last, evaluated at each capture.
    explicit ScreenshotCaptureService(SettingsProvider settingsProvider, QString toolPath = defaultToolPath(),
        DirectoryProvider desktopDirectoryProvider = &TarnwickSettings::defaultDesktopDirectory,
        DirectoryProvider privateDirectoryProvider = &defaultPrivateDirectory);
    ScreenshotCaptureService(SettingsProvider settingsProvider, CaptureToFile captureToFile,
        DirectoryProvider desktopDirectoryProvider = &TarnwickSettings::defaultDesktopDirectory,
        DirectoryProvider privateDirectoryProvider = &defaultPrivateDirectory);

    // The capture of this session: the desktop's Screenshot portal in a Wayland session (X11
    // grabs there see only XWayland windows), else the screenshot program.
    static CaptureToFile sessionCapture();

    QCoro::Task<CapturedScreenshot> captureInteractive(std::stop_token token) override;

    // The preferred folder when usable, else the Desktop with a warning, else `privateDirectory`
    // made private (0700) with a notice (a new home has no Desktop yet: nothing failed). Usable: an
    // existing directory in which a file can be created. Throws ScreenshotCaptureError when the
    // private folder cannot be made private.
    static ResolvedDirectory resolvedScreenshotDirectory(
        const QUrl& preferredDirectory, const QUrl& desktopDirectory, const QUrl& privateDirectory);
    // The folder captures go to, for showing: the same order, but a folder counts when it exists,
    // so that asking writes nothing (settings ask at every change).
    static QUrl shownScreenshotDirectory(
        const QUrl& preferredDirectory, const QUrl& desktopDirectory, const QUrl& privateDirectory);

    // "Tarnwick/Screenshots" in the user's cache folder, which other users cannot read, unlike a
    // shared temporary folder.
    static QUrl defaultPrivateDirectory();

    // "tarnwick-yyyyMMdd-HHmmss-xxxxxxxx.png" in `directory`, the date shown in `timeZone` and
    // the suffix the first eight characters of `uuidString`, lower-cased.
    static QUrl pngURL(
        const QUrl& directory, const QDateTime& date, const QString& uuidString, const QTimeZone& timeZone);

    // The installed "tarnwick-screencapture" beside the application binary.
    static QString defaultToolPath();

private:
    static CaptureToFile programCapture(QString toolPath);

    SettingsProvider m_settingsProvider;
    CaptureToFile m_captureToFile;
    DirectoryProvider m_desktopDirectoryProvider;
    DirectoryProvider m_privateDirectoryProvider;
};

} // namespace tarnwick
