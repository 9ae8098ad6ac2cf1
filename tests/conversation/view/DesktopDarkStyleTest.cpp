// The desktop's dark style reaches an open surface through the settings portal, and goes again.
#include "ConversationSurfaceFixture.h"
#include "conversation/chrome/ChromeColour.h"
#include "conversation/chrome/DesktopPalette.h"
#include "support/BusStandIns.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

const QString appearance = u"org.freedesktop.appearance"_s;
const QString colourScheme = u"color-scheme"_s;

// The mean lightness of what the surface paints (its translucent background too), from 0 to 255.
double shownLightness(QWidget& root)
{
    const QImage image = ::test::renderWidget(root);
    double sum = 0;
    int count = 0;
    // Only every second pixel in each direction is read, a quarter of the picture, which is enough
    // for a mean.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor pixel = image.pixelColor(x, y);
            // Fully transparent pixels stay out of both the sum and the count. A translucent one
            // counts as much as an opaque one, because its alpha does not weigh its lightness.
            if (pixel.alpha() > 0) {
                sum += pixel.lightness();
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : 0;
}

class DesktopDarkStyle : public ConversationSurfaceFixture { };

TEST_F(DesktopDarkStyle, TheOpenOverlayTurnsDarkAndBackAsThePortalSays)
{
    ::test::SettingsPortalStandIn portal;
    portal.values.insert(appearance + u' ' + colourScheme, 0U);
    const QString name = ::test::uniqueBusName("Portal");
    ::test::BusService service(name, QString::fromUtf16(::test::SettingsPortalStandIn::path), portal);
    // With no service on the bus the waits below could only time out, so the test stops here.
    ASSERT_TRUE(service.registered());
    DesktopColourScheme scheme(QDBusConnection::sessionBus(), name);
    DesktopPaletteFollower follower(scheme);

    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    type(surface, u"Is this dark?"_s);
    settle();
    const double light = shownLightness(surface.root());
    EXPECT_FALSE(isDarkPalette(surface.root().palette()));

    portal.change(appearance, colourScheme, 1U);
    // The change travels over the bus, so the event loop has to turn until the palette follows.
    // The settle() after it runs the queued renders before the lightness is measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return isDarkPalette(surface.root().palette()); }, 10'000));
    settle();
    const double dark = shownLightness(surface.root());
    // The margin is 100 of 255 steps: a light mean of 230 needs a dark mean below 130.
    EXPECT_LT(dark, light - 100) << "light " << light << ", dark " << dark;
    ::test::saveWidgetPicture(surface.root(), u"dark"_s);

    portal.change(appearance, colourScheme, 2U);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isDarkPalette(surface.root().palette()); }, 10'000));
    settle();
    // The same text in the same palette must give the same mean again, so a part left dark would
    // show up here.
    EXPECT_DOUBLE_EQ(shownLightness(surface.root()), light);
    ::test::saveWidgetPicture(surface.root(), u"light-again"_s);
}

TEST(DesktopPalette, APaletteOfTheDesktopsOwnQtThemeIsKept)
{
    const auto environment = [](const char* desktop, const char* theme) {
        QProcessEnvironment values;
        values.insert(u"XDG_CURRENT_DESKTOP"_s, QString::fromUtf8(desktop));
        // An empty theme leaves the variable unset instead of setting it to an empty value.
        if (*theme)
            values.insert(u"QT_QPA_PLATFORMTHEME"_s, QString::fromUtf8(theme));
        return values;
    };
    EXPECT_FALSE(platformThemeSuppliesPalette(environment("GNOME", "")));
    EXPECT_FALSE(platformThemeSuppliesPalette(environment("ubuntu:GNOME", "gtk3")));
    EXPECT_TRUE(platformThemeSuppliesPalette(environment("KDE", "")));
    EXPECT_TRUE(platformThemeSuppliesPalette(environment("XFCE", "qt6ct")));
}

} // namespace
} // namespace tarnwick::test
