/*
 * Switches the application between the palette it started with and a built-in dark one as the
 * desktop's colour scheme changes. The follower copies the application palette when it is
 * constructed and sets one of the two on each change signal. It does not consult
 * platformThemeSuppliesPalette, so its creator has to decide whether a follower is wanted at all.
 */
#include "conversation/chrome/DesktopPalette.h"

#include <QApplication>

namespace tarnwick {

QPalette darkDesktopPalette()
{
    // The colours of GNOME's dark style, so the app sits well beside the desktop's own windows.
    const QColor window(0x24, 0x24, 0x24);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor button(0x32, 0x32, 0x32);
    const QColor text(0xff, 0xff, 0xff);
    const QColor disabledText(0x8a, 0x8a, 0x8a);
    // The arguments are window text, button, light, dark, mid, text, bright text, base and window,
    // and they apply to every colour group.
    QPalette dark(text, button, button.lighter(150), QColor(0x14, 0x14, 0x14), QColor(0x5e, 0x5e, 0x5e), text, text,
        base, window);
    dark.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    dark.setColor(QPalette::LinkVisited, QColor(0xc0, 0x61, 0xcb));
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    dark.setColor(QPalette::BrightText, Qt::white);
    // Setting a role without a group writes all groups, so the disabled colours must come last;
    // set earlier, the disabled highlighted text would turn white again.
    for (const QPalette::ColorRole role :
        {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        dark.setColor(QPalette::Disabled, role, disabledText);
    dark.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x4a, 0x4a));
    return dark;
}

bool platformThemeSuppliesPalette(const QProcessEnvironment& environment)
{
    // The variable holds a colon-separated list, so "ubuntu:GNOME" is checked as two names. When
    // it is unset the list has one empty entry, which matches nothing.
    const QStringList desktops = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':');
    const QString chosenTheme = environment.value(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    // A theme name other than the three listed counts as bringing its own palette, so "qt6ct"
    // gives true, while an unset name gives false outside KDE. Theme names are compared with case,
    // desktop names without.
    return desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive)
        || !(chosenTheme.isEmpty() || chosenTheme == u"gtk3" || chosenTheme == u"gnome"
            || chosenTheme == u"xdgdesktopportal");
}

// The palette in force at this moment becomes the one restored later, so the follower must be
// created before anything else sets a dark palette.
DesktopPaletteFollower::DesktopPaletteFollower(DesktopColourScheme& scheme, QObject* parent)
    : QObject(parent),
      m_scheme(scheme),
      m_startPalette(QApplication::palette())
{
    // The portal answers later; until then the application keeps the palette it has.
    connect(&m_scheme, &DesktopColourScheme::changed, this, &DesktopPaletteFollower::apply);
}

void DesktopPaletteFollower::apply()
{
    // Any scheme other than dark brings back the start palette.
    QApplication::setPalette(
        m_scheme.scheme() == DesktopColourScheme::Scheme::dark ? darkDesktopPalette() : m_startPalette);
}

} // namespace tarnwick
