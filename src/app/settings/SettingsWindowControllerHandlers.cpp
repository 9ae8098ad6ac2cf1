// What the settings window's controls do, and how the window redraws from the store.

#include "app/settings/ElidedLabel.h"
#include "app/settings/FontSizeStepper.h"
#include "app/settings/HotKeyRecorderButton.h"
#include "app/settings/SettingsWindowController.h"
#include "model/TarnwickSettingsStore.h"
#include "platform/autostart/LoginItemManaging.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QSlider>

#include <cmath>

namespace tarnwick {
// Redraws each control from one loaded settings value, so the window shows a single consistent
// state even though the login switch and both shortcut rows draw on state kept elsewhere.
void SettingsWindowController::loadSettings()
{
    // Setting a control's value can run its change handler. While this flag is up, fontSizeChanged
    // and launchAtLoginChanged return at once; without it a redraw would write back what it had
    // just read, and that save would announce another change.
    m_isLoading = true;
    const TarnwickSettings settings = m_settingsStore.load();
    m_shortcutButton->setHotKey(settings.captureHotKey);
    m_overlayShortcutButton->setHotKey(settings.overlayHotKey);
    // The switch follows the login item itself, not a stored setting, so a change made outside
    // this window shows up at the next load.
    m_launchAtLoginSwitch->setChecked(m_loginItemManager->isEnabled());
    for (const auto& load : std::as_const(m_boundControlLoads))
        load(settings);
    // Where captures really go: a new home has no Desktop until someone makes one.
    m_directoryField->setText(QDir::toNativeSeparators(m_screenshotFolder(settings.screenshotDirectory).toLocalFile()));
    // The slider and stepper take whole numbers, so the stored size is rounded to the nearest one.
    const auto fontSize = static_cast<int>(std::lround(settings.chatFontSize));
    m_fontSlider->setValue(fontSize);
    m_fontStepper->setValue(fontSize);
    m_fontValueLabel->setText(QStringLiteral("%1 pt").arg(static_cast<int>(settings.chatFontSize)));
    updateScreenshotShortcutRow();
    updateOverlayShortcutRow();
    m_loginItemErrorRow.show(m_loginItemErrorMessage);
    m_isLoading = false;
}

// Starting from a fresh load keeps the fields that other writers have saved meanwhile. The
// announcement comes after the save, so whoever reloads on it reads the new value. `change` runs
// before this returns, so it may capture the caller's locals by reference.
void SettingsWindowController::writeSettings(const std::function<void(TarnwickSettings&)>& change)
{
    TarnwickSettings settings = m_settingsStore.load();
    change(settings);
    m_settingsStore.save(settings);
    m_settingsStore.notifyDidChange();
}

void SettingsWindowController::setScreenshotShortcutRegistrationError(const std::optional<QString>& error)
{
    m_screenshotShortcutRegistrationError = error;
    updateScreenshotShortcutRow();
}

void SettingsWindowController::setOverlayShortcutRegistrationError(const std::optional<QString>& error)
{
    m_overlayShortcutRegistrationError = error;
    updateOverlayShortcutRow();
}

void SettingsWindowController::setScreenshotShortcutNotice(const std::optional<QString>& notice)
{
    m_screenshotShortcutNotice = notice;
    updateScreenshotShortcutRow();
}

void SettingsWindowController::setOverlayShortcutNotice(const std::optional<QString>& notice)
{
    m_overlayShortcutNotice = notice;
    updateOverlayShortcutRow();
}

// Error and notice are stored separately and handed over together, so setting or clearing one
// leaves the other in place.
void SettingsWindowController::updateScreenshotShortcutRow()
{
    m_shortcutErrorRow.show(m_screenshotShortcutRegistrationError, m_screenshotShortcutNotice);
}

void SettingsWindowController::updateOverlayShortcutRow()
{
    m_overlayShortcutErrorRow.show(m_overlayShortcutRegistrationError, m_overlayShortcutNotice);
}

void SettingsWindowController::recordedShortcut(TarnwickHotKey hotKey)
{
    // Cleared before the save: an error set by someone reacting to the announcement then stays,
    // instead of being wiped here.
    setScreenshotShortcutRegistrationError(std::nullopt);
    writeSettings([hotKey](TarnwickSettings& settings) { settings.captureHotKey = hotKey; });
}

void SettingsWindowController::recordedOverlayShortcut(TarnwickHotKey hotKey)
{
    setOverlayShortcutRegistrationError(std::nullopt);
    writeSettings([hotKey](TarnwickSettings& settings) { settings.overlayHotKey = hotKey; });
}

// Takes the same path as a newly recorded shortcut, so an old registration error goes away too.
void SettingsWindowController::restoreShortcut()
{
    recordedShortcut(TarnwickHotKey::defaultCapture());
}

void SettingsWindowController::restoreOverlayShortcut()
{
    recordedOverlayShortcut(TarnwickHotKey::defaultOverlay());
}

void SettingsWindowController::launchAtLoginChanged()
{
    if (m_isLoading)
        return;
    try {
        m_loginItemManager->setEnabled(m_launchAtLoginSwitch->isChecked());
        m_loginItemErrorMessage.reset();
    } catch (const std::exception&) {
        // Kept in a member because loadSettings shows the row again at every redraw; the message
        // lasts until a later change succeeds.
        m_loginItemErrorMessage = QStringLiteral("Launch at Login could not be updated.");
    }
    m_loginItemErrorRow.show(m_loginItemErrorMessage);
    // A refused change flips the switch back to the real state.
    m_launchAtLoginSwitch->setChecked(m_loginItemManager->isEnabled());
}

void SettingsWindowController::fontSizeChanged(int value)
{
    if (m_isLoading)
        return;
    writeSettings([value](TarnwickSettings& settings) { settings.chatFontSize = value; });
}

void SettingsWindowController::chooseDirectory()
{
    // The dialog deletes itself on closing, which empties this QPointer. A non-null pointer
    // therefore means one still exists, and it is brought forward instead of opening a second.
    if (m_directoryDialog) {
        m_directoryDialog->raise();
        m_directoryDialog->activateWindow();
        return;
    }
    // Window-modal and opened without a nested event loop: the window may go away meanwhile.
    auto* dialog = new QFileDialog(m_window.get(), QStringLiteral("Choose Screenshot Save Folder"),
        m_settingsStore.load().screenshotDirectory.toLocalFile());
    dialog->setObjectName(QStringLiteral("chooseDirectoryDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    // Cancelling emits no fileSelected, so the stored folder stays as it was. With `this` as the
    // context object, the connection ends with the controller.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!path.isEmpty()) {
            writeSettings(
                [&path](TarnwickSettings& settings) { settings.screenshotDirectory = QUrl::fromLocalFile(path); });
        }
    });
    m_directoryDialog = dialog;
    dialog->open();
}

void SettingsWindowController::restoreDesktopDirectory()
{
    writeSettings(
        [](TarnwickSettings& settings) { settings.screenshotDirectory = TarnwickSettings::defaultDesktopDirectory(); });
}

} // namespace tarnwick
