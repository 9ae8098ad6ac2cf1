#pragma once

#include "app/welcome/WelcomeGuideKeyTokens.h"

#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

namespace tarnwick {

// One built page of the guide: the widget that fills the content area, and the button that Return
// presses.
struct WelcomeGuidePage {
    QWidget* page;
    QAbstractButton* primaryButton;
};

// The shortcuts page: the mark, name and slogan, a card per shortcut with its keycaps (lit when
// `pressed` holds their token), the progress dots and "Continue".
WelcomeGuidePage makeShortcutsPage(const WelcomeGuideShortcuts& shortcuts, const WelcomeGuideKeyTokens& pressed,
    int cardWidth, std::function<void()> onContinue);

struct ScreenCaptureRow {
    bool granted;
    // What the row says under its title.
    QString status;
    // Whether there is a setting to open: without one there is no "Grant" button.
    bool canOpenSettings = true;
};

// The permissions page: the Screen Recording card (a "Grant" button unless granted or there is no
// setting to open), the privacy
// note, the progress dots and "Get Started".
WelcomeGuidePage makePermissionsPage(
    const ScreenCaptureRow& capture, int cardWidth, std::function<void()> onGetStarted, std::function<void()> onGrant);

// The width of every card: the guide's own, or wider where the labels of the shortcuts or the
// Screen Recording title need more, so no row is squeezed.
int welcomeGuideCardWidth(const WelcomeGuideShortcuts& shortcuts);

} // namespace tarnwick
