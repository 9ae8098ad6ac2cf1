#pragma once

#include "platform/hotkeys/TarnwickHotKeyPurpose.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarnwick {

// A window of the shell besides the conversation surfaces, made on first use and kept.
class AuxiliaryWindowControlling {
public:
    virtual ~AuxiliaryWindowControlling() = default;

    // Shows the window and brings it to the front.
    virtual void showWindow() = 0;
    virtual bool isWindowVisible() const = 0;
    // Runs while the window closes (it is still on screen then).
    virtual void setOnClose(std::function<void()> onClose) = 0;
};

// The settings window as the shell drives it.
class SettingsWindowControlling : public AuxiliaryWindowControlling {
public:
    // The texts shown under the two shortcuts, an error before a notice; each call refreshes its row.
    virtual void setScreenshotShortcutRegistrationError(const std::optional<QString>& error) = 0;
    virtual void setOverlayShortcutRegistrationError(const std::optional<QString>& error) = 0;
    virtual void setScreenshotShortcutNotice(const std::optional<QString>& notice) = 0;
    virtual void setOverlayShortcutNotice(const std::optional<QString>& notice) = 0;
    // Runs with true when the window starts recording a shortcut and with false when it stops: the
    // global shortcuts would take the keys the recorder waits for.
    virtual void setOnShortcutRecordingChanged(std::function<void(bool recording)> onRecordingChanged) = 0;
    // Before the application quits: cancels the window's running work and runs `ended` once it has
    // ended (a cancelled task unwinds on a later turn of the event loop).
    virtual void endTasks(std::function<void()> ended) = 0;
};

// The welcome guide as the shell drives it.
class WelcomeGuideWindowControlling : public AuxiliaryWindowControlling {
public:
    // Lights the shortcut's keycaps on the first page; ignored on the second.
    virtual void showShortcutFeedback(TarnwickHotKeyPurpose purpose) = 0;
    // First page, no pressed keycaps.
    virtual void resetToFirstPage() = 0;
};

} // namespace tarnwick
