#include "app/TarnwickMain.h"

#include "app/AppDelegate.h"
#include "app/BuildConfiguration.h"
#include "app/PlatformChoice.h"
#include "app/SingleInstanceLock.h"
#include "conversation/chrome/DesktopPalette.h"
#include "model/TarnwickSettingsStore.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <memory>

namespace tarnwick {
namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int TarnwickMain::main(int argc, char** argv)
{
    // Before anything connects to the display, so that a second start ends at once.
    SingleInstanceLock lock(SingleInstanceLock::defaultPath());
    switch (lock.acquire()) {
    case SingleInstanceLock::Outcome::acquired:
        break;
    case SingleInstanceLock::Outcome::heldByAnotherInstance:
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
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarnwick/tarnwick.svg")));
    // A tray application: closing its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    DesktopColourScheme colourScheme;
    std::unique_ptr<DesktopPaletteFollower> palette;
    if (!platformThemeSuppliesPalette(environment))
        palette = std::make_unique<DesktopPaletteFollower>(colourScheme);

    AppDelegate delegate(TarnwickSettingsStore::shared());
    delegate.applicationDidFinishLaunching(environment);
    QApplication::exec();
    return 0;
}

} // namespace tarnwick
