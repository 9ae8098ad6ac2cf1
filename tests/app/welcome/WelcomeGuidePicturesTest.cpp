// Pictures of the guide for a person to look at, in the light and the dark palette.
#include "WelcomeGuideFixture.h"
#include "app/welcome/WelcomeGuideViews.h"
#include "platform/hotkeys/DesktopSettingsHotKeySlot.h"
#include "support/CaseName.h"
#include "support/ShownContrast.h"
#include "support/WidgetPictures.h"

#include <QImage>
#include <QLabel>
#include <QSet>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

// Each test here runs once for each palette listed at the end, so the 6 tests make 18 runs.
// WithParam supplies the palette and the fixture the guide, its settings and its permission state.
class WelcomeGuidePictures : public test::WelcomeGuideFixture, public testing::TestWithParam<::test::Theme> {
protected:
    WelcomeGuidePictures() { makeController(); }

    // The contrast of the white label on an accent fill, as painted.
    static double whiteLabelContrast(QWidget& widget)
    {
        // The area is drawn in by 2 pixels on each side, so the widget's outermost pixels stay out
        // of the measurement.
        return ::test::shownContrast(::test::renderWidget(widget), widget.rect().adjusted(2, 2, -2, -2),
            widget.palette().color(QPalette::Window));
    }

    // Saves the panel (and `detail`, when given) in the case's palette.
    void savePictures(const char* detail = nullptr)
    {
        ::test::applyTheme(GetParam());
        // The palette changes while the guide is already open, so the panel must settle in the new
        // colours before its picture is taken.
        settle();
        // The saved file is read back below, so the transparency check covers the picture a person
        // will look at.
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
    // Measured after savePictures(), which applies the theme. Before it, the button would not yet
    // have the case's colours.
    EXPECT_GE(whiteLabelContrast(*find<QWidget>("primaryButton")), 4.5) << "Continue";
}

TEST_P(WelcomeGuidePictures, LitCaptureKeycaps)
{
    openGuide();
    // Set before the feedback, because keycaps whose modifiers are not held go dark again and the
    // picture would miss them.
    heldModifiers = Qt::ControlModifier | Qt::ShiftModifier;
    guide->showShortcutFeedback(TarnwickHotKeyPurpose::capture);
    savePictures("captureShortcutRow");
    EXPECT_EQ(litKeycaps("captureShortcutRow").size(), 3);
    // Collects the distinct pixel sizes of the row's keycaps. One entry means they agree, and a
    // row without keycaps would fail too.
    QSet<int> labelSizes;
    for (WelcomeKeycapView* keycap : find<QWidget>("captureShortcutRow")->findChildren<WelcomeKeycapView*>()) {
        labelSizes.insert(keycap->font().pixelSize());
        if (keycap->isHighlighted()) {
            EXPECT_GE(whiteLabelContrast(*keycap), 4.5) << keycap->title().toStdString();
        }
    }
    EXPECT_EQ(labelSizes.size(), 1) << "one label size for letters and key names";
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
    // The constructor built a controller before the notice was set, so a second one is built here
    // to work with it.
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

INSTANTIATE_TEST_SUITE_P(Themes, WelcomeGuidePictures,
    testing::Values(::test::Theme::light, ::test::Theme::dark, ::test::Theme::breezeDark), test::PrintedName());

} // namespace
} // namespace tarnwick
