#include "app/TarnwickMain.h"

#include "app/AppDelegate.h"
#include "app/ApplicationActions.h"
#include "app/BuildConfiguration.h"
#include "app/LaunchAction.h"
#include "app/PlatformChoice.h"
#include "app/SingleInstanceLock.h"
#include "app/TerminationSignals.h"
#include "chat/AttachmentImportService.h"
#include "conversation/chrome/DesktopPalette.h"
#include "model/TarnwickSettingsStore.h"
#include "platform/autostart/XDGAutostartLoginItem.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace tarnwick {
namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QStringList argumentList(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return arguments;
}

// Hands the start's action to the running instance; the exit status of this start.
int sendToRunningInstance(int argc, char** argv, const QString& action)
{
    const QCoreApplication application(argc, argv);
    const std::optional<QString> error = LaunchAction::sendToRunningInstance(
        QDBusConnection::sessionBus(), action, QProcessEnvironment::systemEnvironment());
    if (!error)
        return 0;
    say(QStringLiteral("Tarnwick is already running, but it did not take the action (%1).").arg(*error));
    return 1;
}

// Nothing of a conversation outlives the run that had it, but a run that was killed cleaned
// nothing up: only the instance that holds the lock may remove the copies.
void removeAttachmentCopiesOfEarlierRuns()
{
    const std::optional<QString> folder = AttachmentImportService::defaultAttachmentDirectory();
    if (!folder)
        return;
    // A link in its place is removed, never followed.
    if (QFileInfo(*folder).isSymLink()) {
        QFile::remove(*folder);
        return;
    }
    for (const QFileInfo& entry :
        QDir(*folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

// The actions a start may ask for, run by the delegate.
QHash<QString, std::function<void()>> launchActions(AppDelegate& delegate)
{
    return {
        {LaunchAction::capture, [&delegate] { delegate.captureScreenshot(); }},
        {LaunchAction::quickChat, [&delegate] { delegate.toggleQuickChat(); }},
    };
}

} // namespace

int TarnwickMain::main(int argc, char** argv)
{
    const QStringList arguments = argumentList(argc, argv);
    const std::optional<QString> action = LaunchAction::fromArguments(arguments);
    const AppDelegate::StartKind startKind = arguments.contains(XDGAutostartLoginItem::atLoginArgument)
        ? AppDelegate::StartKind::atLogin
        : AppDelegate::StartKind::byHand;
    // Before anything connects to the display, so that a second start ends at once.
    SingleInstanceLock lock(SingleInstanceLock::defaultPath());
    switch (lock.acquire()) {
    case SingleInstanceLock::Outcome::acquired:
        removeAttachmentCopiesOfEarlierRuns();
        break;
    case SingleInstanceLock::Outcome::heldByAnotherInstance:
        if (action)
            return sendToRunningInstance(argc, argv, *action);
        say(QStringLiteral("Tarnwick is already running."));
        return 0;
    case SingleInstanceLock::Outcome::unavailable:
        say(QStringLiteral("Tarnwick: cannot take the single-instance lock (%1); starting anyway.")
                .arg(lock.errorString()));
        break;
    }

    const PlatformChoice platform = choosePlatform(SessionEnvironment::current(), canConnectToX11);
    if (platform.failure) {
        say(*platform.failure);
        return 1;
    }
    if (platform.platformName)
        qputenv("QT_QPA_PLATFORM", *platform.platformName);
    if (platform.notice)
        say(*platform.notice);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationVersion(BuildConfiguration::applicationVersion());
    QApplication::setDesktopFileName(QStringLiteral("tarnwick"));
    // A tray application: closing its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    DesktopColourScheme colourScheme;
    std::unique_ptr<DesktopPaletteFollower> palette;
    if (!platformThemeSuppliesPalette(environment))
        palette = std::make_unique<DesktopPaletteFollower>(colourScheme);

    AppDelegate delegate(TarnwickSettingsStore::shared());
    // A logout or Ctrl+C quits as "Quit Tarnwick" does, so the conversations' files go too.
    const TerminationSignals terminationSignals([&delegate] { delegate.quit(); });
    delegate.applicationDidFinishLaunching(environment, startKind);
    // Later starts hand their action to this instance.
    ApplicationActions actions(launchActions(delegate));
    if (QString error; !actions.publish(QDBusConnection::sessionBus(), &error))
        say(QStringLiteral("Tarnwick: tarnwick --capture and tarnwick --quick-chat cannot reach this instance (%1).")
                .arg(error));
    if (action)
        launchActions(delegate).value (*action)();
    QApplication::exec();
    return 0;
}

} // namespace tarnwick
