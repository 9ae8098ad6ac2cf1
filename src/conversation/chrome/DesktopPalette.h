#pragma once

#include "platform/desktop/DesktopColourScheme.h"

#include <QObject>
#include <QPalette>
#include <QProcessEnvironment>

namespace tarnwick {

// The dark palette the application takes when the desktop prefers dark and Qt's platform theme
// gives no palette of its own (Qt 6.4 does not read the preference).
QPalette darkDesktopPalette();

// Whether Qt's platform theme brings the desktop's own palette (Plasma's, or one the user chose
// through QT_QPA_PLATFORMTHEME): that palette then stays whatever the preference says.
bool platformThemeSuppliesPalette(const QProcessEnvironment& environment);

// Keeps the application's palette on the desktop's preference: the dark palette while it prefers
// dark, the palette the application started with otherwise. Follows every change live.
class DesktopPaletteFollower final : public QObject {
    Q_OBJECT

public:
    DesktopPaletteFollower(DesktopColourScheme& scheme, QObject* parent = nullptr);

private:
    void apply();

    DesktopColourScheme& m_scheme;
    QPalette m_startPalette;
};

} // namespace tarnwick
