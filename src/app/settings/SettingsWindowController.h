#pragma once

#include "app/AuxiliaryWindowControlling.h"
#include "app/settings/AccountFlow.h"
#include "app/settings/ErrorRow.h"
#include "model/AppConfig.h"
#include "model/RawValue.h"
#include "model/TarnwickSettings.h"
#include "support/DeleteLater.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QSlider;
class QWidget;

namespace tarnwick {

class ElidedLabel;
class FontSizeStepper;
class HotKeyRecorderButton;
class LoginItemManaging;
class SettingsAccountSection;
class TarnwickAccountServicing;
class TarnwickSettingsStore;

// The "Tarnwick Settings" window, resizable, its contents scrolling inside. Every control writes its change through at
// once (load, change one field, save, announce the change); the window redraws from the store whenever anyone saves.
// Closing only hides it, so one controller serves every opening.
class SettingsWindowController final : public QObject, public SettingsWindowControlling {
    Q_OBJECT

public:
    struct Services {
        // Process-wide: must outlive the controller.
        TarnwickSettingsStore& settingsStore;
        // None: the XDG autostart entry of the current user.
        std::shared_ptr<LoginItemManaging> loginItemManager = nullptr;
        // None: the shared account service. Must outlive the controller and its tasks.
        TarnwickAccountServicing* accountService = nullptr;
        std::function<AppConfig()> accountConfigProvider = [] { return AppConfig::load(); };
        // Opens a sign-in, checkout or billing page; true when it was opened.
        OpenURL openURL = &openInDesktopBrowser;
        // Ctrl+Q in the window.
        std::function<void()> quit = &quitApplication;
        // The folder a capture goes to when the settings name `preferred`; none: the Desktop when
        // that folder is missing, then the private folder, as captures choose.
        std::function<QUrl(const QUrl& preferred)> screenshotFolder = nullptr;
    };

    explicit SettingsWindowController(Services services, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    QWidget* window() const { return m_window.get(); }

    // Shows the window (fitted to its screen and centred again when it was hidden), brings it to
    // the front and fetches the account afresh.
    void showWindow() override;
    bool isWindowVisible() const override;
    void setOnClose(std::function<void()> onClose) override;
    void setScreenshotShortcutRegistrationError(const std::optional<QString>& error) override;
    void setOverlayShortcutRegistrationError(const std::optional<QString>& error) override;
    void setScreenshotShortcutNotice(const std::optional<QString>& notice) override;
    void setOverlayShortcutNotice(const std::optional<QString>& notice) override;
    void setOnShortcutRecordingChanged(std::function<void(bool recording)> onRecordingChanged) override;
    void endTasks(std::function<void()> ended) override;

    static bool openInDesktopBrowser(const QUrl& url);
    static void quitApplication();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeContent();
    QWidget* shortcutControls(HotKeyRecorderButton* recorder, const QString& objectName,
        const QString& accessibilityLabel, const QString& accessibilityHelp,
        void (SettingsWindowController::*restore)());
    QWidget* directoryControls();
    QWidget* fontControls();
    void configureControls();
    void installShortcuts();
    // Each binds a control to a settings field: the control shows the field at every load and
    // writes its changes through. One per kind of control.
    template <RawValueEnum E>
    QComboBox* bindPopup(const QString& accessibilityLabel, const QString& objectName, E TarnwickSettings::*field);
    QWidget* bindSwitch(const QString& accessibilityLabel, const QString& accessibilityHelp, const QString& objectName,
        bool TarnwickSettings::*field);
    void bindText(QPlainTextEdit* view, QString TarnwickSettings::*field);

    void updateScreenshotShortcutRow();
    void updateOverlayShortcutRow();
    void shortcutRecordingChanged();
    void loadSettings();
    // Loads the settings, applies `change`, saves and announces the change.
    void writeSettings(const std::function<void(TarnwickSettings&)>& change);

    void recordedShortcut(TarnwickHotKey hotKey);
    void recordedOverlayShortcut(TarnwickHotKey hotKey);
    void restoreShortcut();
    void restoreOverlayShortcut();
    void launchAtLoginChanged();
    void fontSizeChanged(int value);
    void chooseDirectory();
    void restoreDesktopDirectory();
    void windowWillClose();

    TarnwickSettingsStore& m_settingsStore;
    std::shared_ptr<LoginItemManaging> m_loginItemManager;
    std::function<void()> m_quit;
    std::function<QUrl(const QUrl&)> m_screenshotFolder;
    std::function<void()> m_onClose;
    std::function<void(bool)> m_onShortcutRecordingChanged;

    DeleteLaterPointer<QWidget> m_window;
    SettingsAccountSection* m_account;
    HotKeyRecorderButton* m_shortcutButton;
    HotKeyRecorderButton* m_overlayShortcutButton;
    ErrorRow m_shortcutErrorRow;
    ErrorRow m_overlayShortcutErrorRow;
    QCheckBox* m_launchAtLoginSwitch;
    ErrorRow m_loginItemErrorRow;
    QPlainTextEdit* m_customInstructionsView;
    ElidedLabel* m_directoryField;
    QSlider* m_fontSlider;
    FontSizeStepper* m_fontStepper;
    QLabel* m_fontValueLabel;
    QPointer<QFileDialog> m_directoryDialog;
    // What the bound controls show of a loaded settings value.
    QList<std::function<void(const TarnwickSettings&)>> m_boundControlLoads;

    std::optional<QString> m_screenshotShortcutRegistrationError;
    std::optional<QString> m_overlayShortcutRegistrationError;
    std::optional<QString> m_screenshotShortcutNotice;
    std::optional<QString> m_overlayShortcutNotice;
    std::optional<QString> m_loginItemErrorMessage;
    bool m_isRecordingShortcut = false;
    bool m_isLoading = false;
};

} // namespace tarnwick
