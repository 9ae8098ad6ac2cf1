// Pictures of the guide for a person to look at, in the light and the dark palette.
#include "WelcomeGuideFixture.h"
#include "platform/hotkeys/DesktopSettingsHotKeySlot.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QImage>
#include <QLabel>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

class WelcomeGuidePictures : public test::WelcomeGuideFixture, public testing::TestWithParam<::test::Theme> {
protected:
    WelcomeGuidePictures() { makeController(); }

    // Saves the panel (and `detail`, when given) in the case's palette.
    void savePictures(const char* detail = nullptr)
    {
        ::test::applyTheme(GetParam());
        settle();
        const QString path = ::test::saveWidgetPicture(*guide->window());
        // The corners outside the rounded panel stay transparent.
        EXPECT_EQ(QImage(path).pixelColor(1, 1).alpha(), 0) << path.toStdString();
        if (detail)
            ::test::saveWidgetPicture(*find<QWidget>(detail), u"row"_s);
    }
};

TEST_P(WelcomeGuidePictures, ShortcutsPage)
{
    openGuide();
    savePictures();
}

TEST_P(WelcomeGuidePictures, LitCaptureKeycaps)
{
    openGuide();
    heldModifiers = Qt::ControlModifier | Qt::ShiftModifier;
    guide->showShortcutFeedback(TarnwickHotKeyPurpose::capture);
    savePictures("captureShortcutRow");
    EXPECT_EQ(litKeycaps("captureShortcutRow").size(), 3);
}

TEST_P(WelcomeGuidePictures, EveryModifierWidensThePanel)
{
    saveSettings([](TarnwickSettings& settings) {
        settings.captureHotKey = {19, 0x1B00};
        settings.overlayHotKey = {43, 0x900};
    });
    openGuide();
    savePictures();
}

TEST_P(WelcomeGuidePictures, ShortcutsTheDesktopMustBind)
{
    shortcutNotice = [](TarnwickHotKeyPurpose purpose) -> std::optional<QString> {
        return DesktopSettingsHotKeySlot::commandNotice(purpose);
    };
    makeController();
    openGuide();
    savePictures();
    EXPECT_EQ(find<QLabel>("captureShortcutNotice")->text(),
        u"Set this shortcut in your desktop's keyboard settings: run tarnwick --capture"_s);
    EXPECT_EQ(find<QLabel>("overlayShortcutNotice")->text(),
        u"Set this shortcut in your desktop's keyboard settings: run tarnwick --quick-chat"_s);
}

TEST_P(WelcomeGuidePictures, PermissionsPageGranted)
{
    openGuide();
    turnToPermissionsPage();
    savePictures();
}

TEST_P(WelcomeGuidePictures, PermissionsPageUnavailable)
{
    permission->granted = false;
    openGuide();
    turnToPermissionsPage();
    savePictures();
}

INSTANTIATE_TEST_SUITE_P(
    Themes, WelcomeGuidePictures, testing::Values(::test::Theme::light, ::test::Theme::dark), test::PrintedName());

} // namespace
} // namespace tarnwick
