// Pictures of the guide for a person to look at, in the light and the dark palette.
#include "WelcomeGuideFixture.h"
#include "support/WidgetPictures.h"

#include <QImage>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

class WelcomeGuidePictures : public test::WelcomeGuideFixture, public testing::Test {
protected:
    WelcomeGuidePictures() { makeController(); }
    ~WelcomeGuidePictures() override { ::test::applyTheme(::test::Theme::light); }

    // Saves the panel (and `detail`, when given) in both palettes.
    void saveInBothThemes(const QString& name, const char* detail = nullptr)
    {
        for (const auto& [theme, themeName] :
            {std::pair {::test::Theme::light, u"light"_s}, std::pair {::test::Theme::dark, u"dark"_s}}) {
            ::test::applyTheme(theme);
            settle();
            const QString path = ::test::saveWidgetPicture(*guide->window(), name + u'-' + themeName);
            // The corners outside the rounded panel stay transparent.
            EXPECT_EQ(QImage(path).pixelColor(1, 1).alpha(), 0) << path.toStdString();
            if (detail)
                ::test::saveWidgetPicture(*find<QWidget>(detail), name + u"-row-"_s + themeName);
        }
    }
};

TEST_F(WelcomeGuidePictures, ShortcutsPage)
{
    openGuide();
    saveInBothThemes(u"shortcuts"_s);
}

TEST_F(WelcomeGuidePictures, LitCaptureKeycaps)
{
    openGuide();
    heldModifiers = Qt::ControlModifier | Qt::ShiftModifier;
    guide->showShortcutFeedback(TarnwickHotKeyPurpose::capture);
    saveInBothThemes(u"lit"_s, "captureShortcutRow");
    EXPECT_EQ(litKeycaps("captureShortcutRow").size(), 3);
}

TEST_F(WelcomeGuidePictures, EveryModifierWidensThePanel)
{
    saveSettings([](TarnwickSettings& settings) {
        settings.captureHotKey = {19, 0x1B00};
        settings.overlayHotKey = {43, 0x900};
    });
    openGuide();
    saveInBothThemes(u"wide"_s);
}

TEST_F(WelcomeGuidePictures, PermissionsPageGranted)
{
    openGuide();
    turnToPermissionsPage();
    saveInBothThemes(u"granted"_s);
}

TEST_F(WelcomeGuidePictures, PermissionsPageUnavailable)
{
    permission->granted = false;
    openGuide();
    turnToPermissionsPage();
    saveInBothThemes(u"unavailable"_s);
}

} // namespace
} // namespace tarnwick
