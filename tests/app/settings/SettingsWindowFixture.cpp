#include "SettingsWindowFixture.h"

#include "chat/ScreenshotCaptureService.h"
#include "platform/autostart/LoginItemError.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTest>

namespace tarnwick {

void PrintTo(const TarnwickSettings& s, std::ostream* out)
{
    *out << "{capture " << s.captureHotKey.displayString().toStdString() << ", overlay "
         << s.overlayHotKey.displayString().toStdString() << ", style " << rawValue(s.assistantStyle).toStdString()
         << ", model " << rawValue(s.defaultModel).toStdString() << ", instructions \""
         << s.customInstructions.toStdString() << "\", format " << rawValue(s.responseFormatPreference).toStdString()
         << ", verbosity " << rawValue(s.responseVerbosity).toStdString() << ", reasoning "
         << rawValue(s.reasoningEffort).toStdString() << ", folder "
         << s.screenshotDirectory.toLocalFile().toStdString() << ", font " << s.chatFontSize << "}";
}

} // namespace tarnwick

namespace tarnwick::test {

void FakeLoginItem::setEnabled(bool value)
{
    // Recorded before the refusal, so a test also sees requests that threw; `enabled` then keeps
    // its old value.
    requests.append(value);
    if (refuse)
        throw LoginItemError(QStringLiteral("Could not write /nowhere/tarnwick.desktop: refused"));
    enabled = value;
}

// Members are built in declaration order: `folder` must come before the paths made from it.
SettingsWindowFixture::SettingsWindowFixture()
    : desktop(folder.filePath(QStringLiteral("Desktop"))),
      privateFolder(folder.filePath(QStringLiteral("cache/Tarnwick/Screenshots"))),
      settingsStore(folder.filePath(QStringLiteral("Tarnwick.conf")), [this] { return QUrl::fromLocalFile(desktop); })
{
    // A fixed style and font keep sizes steady, which clicks at fixed pixel positions rely on.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    QObject::connect(&settingsStore, &TarnwickSettingsStore::didChange, [this] { ++didChangeCount; });
    QDir().mkpath(desktop);
}

SettingsWindowFixture::~SettingsWindowFixture()
{
    // Destroyed first, so that whatever this leaves queued is delivered while the fixture's
    // members still exist.
    controller.reset();
    settle();
}

void SettingsWindowFixture::makeController(TarnwickAccountServicing& accountService, std::function<AppConfig()> config,
    std::shared_ptr<LoginItemManaging> loginItemManager)
{
    controller = std::make_unique<SettingsWindowController>(SettingsWindowController::Services {
        settingsStore,
        loginItemManager ? std::move(loginItemManager) : loginItem,
        &accountService,
        std::move(config),
        [this](const QUrl& url) {
            openedURLs.append(url);
            return openSucceeds;
        },
        [this] { ++quitCount; },
        [this](const QUrl& preferred) {
            return ScreenshotCaptureService::shownScreenshotDirectory(
                preferred, QUrl::fromLocalFile(desktop), QUrl::fromLocalFile(privateFolder));
        },
    });
}

void SettingsWindowFixture::showAndActivate()
{
    controller->showWindow();
    // A failure here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
}

void SettingsWindowFixture::settle()
{
    QCoreApplication::processEvents();
    // processEvents() alone leaves objects passed to deleteLater() alive when no event loop runs;
    // this deletes them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace tarnwick::test
