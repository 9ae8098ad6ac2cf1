/*
 * Drives the real settings window with keys and clicks and compares what the store holds, what the
 * controls show and how often a change was announced. Input goes from a control into the store at
 * once; the announcement then makes the window reread the store when queued events are delivered,
 * so several tests check both before and after settle(). Parameterised suites run one body over
 * tables of controls, error texts, themes or keys, while the WindowPlacement tests work on plain
 * rectangles without a window. A test that counts only its own action must reset didChangeCount
 * after arranging, since arranging announces too.
 */
#include "KeyPresses.h"
#include "SettingsWindowFixture.h"
#include "app/settings/ElidedLabel.h"
#include "app/settings/FontSizeStepper.h"
#include "app/settings/HotKeyRecorderButton.h"
#include "app/settings/WindowPlacement.h"
#include "chat/FakeAccountService.h"
#include "platform/autostart/XDGAutostartLoginItem.h"
#include "platform/hotkeys/DesktopSettingsHotKeySlot.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/ShownContrast.h"
#include "support/TestFiles.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// Stands beside the gtest class in a suite's base list, so plain and parameterised tests share one
// setup. The theme is set before the controller is made, so a test begins in light even after one
// that stopped early in dark.
class SettingsWindowTestBase : public test::SettingsWindowFixture {
protected:
    SettingsWindowTestBase()
    {
        ::test::applyTheme(::test::Theme::light);
        makeController(accountService, [] { return AppConfig(); });
    }

    // Saves `settings` as another writer of the store would, and lets the window redraw.
    void saveElsewhere(const std::function<void(TarnwickSettings&)>& change)
    {
        // Loads first, so fields the change leaves alone keep their stored value. Saving and
        // announcing are separate calls, and settle() then runs the reload; one call adds one to
        // didChangeCount.
        TarnwickSettings settings = settingsStore.load();
        change(settings);
        settingsStore.save(settings);
        settingsStore.notifyDidChange();
        settle();
    }

    test::FakeAccountService accountService;
};

// One row per user action. `expect` edits the settings read after `arrange`, so the comparison
// covers the whole value and also catches an action that touches a second field.
struct ControlCase {
    const char* name;
    // Brings the store into the state the action starts from.
    std::function<void(TarnwickSettings&)> arrange;
    // One user action on the window.
    std::function<void(test::SettingsWindowFixture&)> act;
    // What that action changes in the settings.
    std::function<void(TarnwickSettings&)> expect;
};

void noChange(TarnwickSettings&)
{
}

// The key goes straight to the named widget, whether or not it has the focus.
void keyOn(test::SettingsWindowFixture& window, const char* objectName, Qt::Key key)
{
    QTest::keyClick(window.find<QWidget>(objectName), key);
}

// A null position means the centre, so the pixel (0, 0) itself cannot be asked for.
void clickOn(test::SettingsWindowFixture& window, const char* objectName, QPoint position = {})
{
    auto* widget = window.find<QWidget>(objectName);
    QTest::mouseClick(widget, Qt::LeftButton, {}, position.isNull() ? widget->rect().center() : position);
}

// The expected values follow from the defaults and the order of the entries: Down from Medium
// verbosity gives high, Up from Medium reasoning gives low, End takes the last format. The font
// starts at 13, so Right gives 14 and End gives the maximum of 20.
const ControlCase controlCases[] = {
    {"style popup", noChange, [](test::SettingsWindowFixture& w) { keyOn(w, "stylePopup", Qt::Key_Down); },
        [](TarnwickSettings& s) { s.assistantStyle = AssistantStyle::concise; }},
    {"default model popup", noChange,
        [](test::SettingsWindowFixture& w) { keyOn(w, "defaultModelPopup", Qt::Key_Down); },
        [](TarnwickSettings& s) { s.defaultModel = TarnwickModel::gpt55; }},
    {"format popup", noChange, [](test::SettingsWindowFixture& w) { keyOn(w, "formatPopup", Qt::Key_End); },
        [](TarnwickSettings& s) { s.responseFormatPreference = ResponseFormatPreference::preferParagraphs; }},
    {"verbosity popup", noChange, [](test::SettingsWindowFixture& w) { keyOn(w, "verbosityPopup", Qt::Key_Down); },
        [](TarnwickSettings& s) { s.responseVerbosity = ResponseVerbosity::high; }},
    {"reasoning popup", noChange, [](test::SettingsWindowFixture& w) { keyOn(w, "reasoningPopup", Qt::Key_Up); },
        [](TarnwickSettings& s) { s.reasoningEffort = ReasoningEffort::low; }},
    {"font slider", noChange, [](test::SettingsWindowFixture& w) { keyOn(w, "fontSlider", Qt::Key_Right); },
        [](TarnwickSettings& s) { s.chatFontSize = 14; }},
    {"font slider to the end", noChange, [](test::SettingsWindowFixture& w) { keyOn(w, "fontSlider", Qt::Key_End); },
        [](TarnwickSettings& s) { s.chatFontSize = 20; }},
    {"font stepper up", noChange,
        [](test::SettingsWindowFixture& w) {
            // A point in the upper half, which steps up: 13 becomes 14. A click on the centre
            // would not say which half is meant.
            clickOn(w, "fontStepper", {11, 4});
        },
        [](TarnwickSettings& s) { s.chatFontSize = 14; }},
    {"font stepper down", noChange,
        [](test::SettingsWindowFixture& w) {
            // Further down at the same x lies the other half: 13 becomes 12.
            clickOn(w, "fontStepper", {11, 22});
        },
        [](TarnwickSettings& s) { s.chatFontSize = 12; }},
    {"font stepper key", [](TarnwickSettings& s) { s.chatFontSize = 19; },
        [](test::SettingsWindowFixture& w) { keyOn(w, "fontStepper", Qt::Key_Up); },
        [](TarnwickSettings& s) { s.chatFontSize = 20; }},
    {"custom instructions keystroke", [](TarnwickSettings& s) { s.customInstructions = u"  Be brief "_s; },
        [](test::SettingsWindowFixture& w) {
            auto* editor = w.find<QPlainTextEdit>("customInstructionsView");
            // The cursor goes behind the trailing space first. The expected text keeps the blanks
            // at its start and before the mark, so trimming the instructions anywhere on the way
            // would fail here.
            editor->moveCursor(QTextCursor::End);
            QTest::keyClick(editor, Qt::Key_Exclam, Qt::ShiftModifier);
        },
        [](TarnwickSettings& s) { s.customInstructions = u"  Be brief !"_s; }},
    {"restore screenshot shortcut",
        [](TarnwickSettings& s) {
            // Any shortcut other than the default would do; with the default already stored, a
            // restore could not be told from no action.
            s.captureHotKey = {40, 0x300};
        },
        [](test::SettingsWindowFixture& w) { clickOn(w, "restoreShortcutButton"); },
        [](TarnwickSettings& s) { s.captureHotKey = TarnwickHotKey::defaultCapture(); }},
    {"restore overlay shortcut",
        [](TarnwickSettings& s) {
            s.overlayHotKey = {40, 0x1000};
        },
        [](test::SettingsWindowFixture& w) { clickOn(w, "restoreOverlayShortcutButton"); },
        [](TarnwickSettings& s) { s.overlayHotKey = TarnwickHotKey::defaultOverlay(); }},
    {"restore save folder", [](TarnwickSettings& s) { s.screenshotDirectory = QUrl::fromLocalFile(u"/srv/shots"_s); },
        [](test::SettingsWindowFixture& w) { clickOn(w, "restoreDirectoryButton"); },
        [](TarnwickSettings& s) { s.screenshotDirectory = TarnwickSettings::defaultDesktopDirectory(); }},
};

class SettingsControl : public ::testing::TestWithParam<ControlCase>, public SettingsWindowTestBase { };

// Compares the store twice: right after the action, then again after the reload that the action
// caused.
TEST_P(SettingsControl, WritesThroughWithOneAnnouncement)
{
    showAndActivate();
    saveElsewhere(GetParam().arrange);
    TarnwickSettings expected = settingsStore.load();
    GetParam().expect(expected);
    // Arranging has announced a change as well, so the count starts again here.
    didChangeCount = 0;

    GetParam().act(*this);
    // No settle() comes before these checks: the write and its announcement must have happened
    // inside the action itself.
    EXPECT_EQ(settingsStore.load(), expected);
    EXPECT_EQ(didChangeCount, 1);

    // The window redraws from the store without writing anything back.
    settle();
    // Setting a control from code can emit the same signals as a user does. Were those written
    // back during the reload, the count would go past 1.
    EXPECT_EQ(didChangeCount, 1);
    EXPECT_EQ(settingsStore.load(), expected);
}

INSTANTIATE_TEST_SUITE_P(Controls, SettingsControl, ::testing::ValuesIn(controlCases), test::CaseName());

class SettingsWindow : public ::testing::Test, public SettingsWindowTestBase { };

// Nothing has been saved, so the values come from the defaults, and the window need not be shown
// for its controls to hold them.
TEST_F(SettingsWindow, ShowsTheDefaultsOfAnEmptyStore)
{
    EXPECT_EQ(controller->window()->windowTitle(), u"Tarnwick Settings"_s);
    EXPECT_EQ(find<HotKeyRecorderButton>("shortcutButton")->text(), u"Ctrl+Shift+2"_s);
    EXPECT_EQ(find<HotKeyRecorderButton>("overlayShortcutButton")->text(), u"Ctrl+Shift+Space"_s);
    EXPECT_EQ(find<HotKeyRecorderButton>("overlayShortcutButton")->toolTip(),
        u"Current overlay shortcut: Ctrl+Shift+Space"_s);
    EXPECT_EQ(find<QComboBox>("stylePopup")->currentText(), u"Default"_s);
    // Checks the item data, which is the raw value, and not the text shown to the user.
    EXPECT_EQ(find<QComboBox>("defaultModelPopup")->currentData().toString(), u"gpt-5.4-mini"_s);
    EXPECT_EQ(find<QComboBox>("formatPopup")->currentText(), u"Auto"_s);
    EXPECT_EQ(find<QComboBox>("verbosityPopup")->currentText(), u"Medium"_s);
    EXPECT_EQ(find<QComboBox>("reasoningPopup")->currentText(), u"Medium"_s);
    EXPECT_EQ(find<QPlainTextEdit>("customInstructionsView")->toPlainText(), QString());
    // The store asks the fixture for its default folder, so this is the temporary desktop and not
    // that of the user running the tests.
    EXPECT_EQ(find<ElidedLabel>("directoryField")->text(), desktop);
    EXPECT_EQ(find<QLabel>("fontValueLabel")->text(), u"13 pt"_s);
    EXPECT_EQ(find<QSlider>("fontSlider")->value(), 13);
    EXPECT_FALSE(find<QCheckBox>("launchAtLoginSwitch")->isChecked());

    // Text and raw value are gathered side by side, so a wrong order or a mismatched pair shows.
    // The order matters to the keyboard as well: Down from Default has to reach Concise.
    QStringList styles;
    QStringList rawValues;
    const auto* popup = find<QComboBox>("stylePopup");
    for (int i = 0; i < popup->count(); ++i) {
        styles.append(popup->itemText(i));
        rawValues.append(popup->itemData(i).toString());
    }
    EXPECT_EQ(styles, (QStringList {u"Default"_s, u"Concise"_s, u"Professional"_s, u"Friendly"_s, u"Detailed"_s}));
    EXPECT_EQ(rawValues, (QStringList {u"default"_s, u"concise"_s, u"professional"_s, u"friendly"_s, u"detailed"_s}));
}

TEST_F(SettingsWindow, EveryRowsControlStartsOnOneColumn)
{
    // Shown first, because positions are settled only once the layout has run.
    showAndActivate();
    QWidget* window = controller->window();
    // Controls may sit in different parents, so each left edge is mapped to the window before it
    // is compared.
    const int column = find<QWidget>("stylePopup")->mapTo(window, QPoint(0, 0)).x();
    for (const char* name : {"defaultModelPopup", "customInstructionsView", "fontSlider", "shortcutButton"})
        EXPECT_EQ(find<QWidget>(name)->mapTo(window, QPoint(0, 0)).x(), column) << name;
}

// From 12 to 20 in steps of 1 makes nine stops, and slider and stepper must agree on them.
TEST_F(SettingsWindow, FontControlsStopOnTheNineWholeSizes)
{
    auto* slider = find<QSlider>("fontSlider");
    auto* stepper = find<FontSizeStepper>("fontStepper");
    EXPECT_EQ(slider->minimum(), 12);
    EXPECT_EQ(slider->maximum(), 20);
    EXPECT_EQ(slider->singleStep(), 1);
    EXPECT_EQ(slider->pageStep(), 1);
    EXPECT_EQ(slider->tickInterval(), 1);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(stepper->minimum(), 12);
    EXPECT_EQ(stepper->maximum(), 20);
    EXPECT_EQ(stepper->singleStep(), 1);

    // A stored fraction is treated in two ways: the label cuts 17.9 to 17, while slider and
    // stepper round it to 18.
    saveElsewhere([](TarnwickSettings& s) { s.chatFontSize = 17.9; });
    EXPECT_EQ(find<QLabel>("fontValueLabel")->text(), u"17 pt"_s);
    EXPECT_EQ(slider->value(), 18);
    EXPECT_EQ(stepper->value(), 18);

    // At the maximum, a click on the upper half has nothing to change, so it must neither save nor
    // announce.
    saveElsewhere([](TarnwickSettings& s) { s.chatFontSize = 20; });
    didChangeCount = 0;
    QTest::mouseClick(stepper, Qt::LeftButton, {}, {11, 4});
    EXPECT_EQ(didChangeCount, 0);
    EXPECT_EQ(settingsStore.load().chatFontSize, 20);
}

// The fields set here all get a value other than their default, so a control that missed the
// reload would still show the old one.
TEST_F(SettingsWindow, AChangeSavedElsewhereShowsInEveryControl)
{
    const QString shots = folder.filePath(u"shots"_s);
    // The folder has to exist, or the window would show the desktop in its place.
    ASSERT_TRUE(QDir().mkpath(shots));
    saveElsewhere([&shots](TarnwickSettings& s) {
        // The modifier bits add up: 0x1800 is 0x1000 for Super plus 0x800 for Alt, and 0x100 in
        // the next line is Ctrl. Key 40 shows as K and 122 as F1.
        s.captureHotKey = {40, 0x1800};
        s.overlayHotKey = {122, 0x100};
        s.assistantStyle = AssistantStyle::friendly;
        s.defaultModel = TarnwickModel::gpt55;
        s.responseFormatPreference = ResponseFormatPreference::preferLists;
        s.responseVerbosity = ResponseVerbosity::low;
        s.reasoningEffort = ReasoningEffort::high;
        s.customInstructions = u"Answer in French."_s;
        s.screenshotDirectory = QUrl::fromLocalFile(shots);
        s.chatFontSize = 16;
    });

    EXPECT_EQ(find<HotKeyRecorderButton>("shortcutButton")->text(), u"Super+Alt+K"_s);
    EXPECT_EQ(find<HotKeyRecorderButton>("overlayShortcutButton")->text(), u"Ctrl+F1"_s);
    EXPECT_EQ(find<QComboBox>("stylePopup")->currentText(), u"Friendly"_s);
    EXPECT_EQ(find<QComboBox>("defaultModelPopup")->currentData().toString(), u"gpt-5.5"_s);
    EXPECT_EQ(find<QComboBox>("formatPopup")->currentText(), u"Prefer Lists"_s);
    EXPECT_EQ(find<QComboBox>("verbosityPopup")->currentText(), u"Low"_s);
    EXPECT_EQ(find<QComboBox>("reasoningPopup")->currentText(), u"High"_s);
    EXPECT_EQ(find<QPlainTextEdit>("customInstructionsView")->toPlainText(), u"Answer in French."_s);
    EXPECT_EQ(find<ElidedLabel>("directoryField")->text(), shots);
    EXPECT_EQ(find<QLabel>("fontValueLabel")->text(), u"16 pt"_s);
    // The one count is saveElsewhere()'s own; redrawing all those controls adds none.
    EXPECT_EQ(didChangeCount, 1);
}

// With the focus, the editor wins over the store; without it, the store wins over the editor.
TEST_F(SettingsWindow, TypingIsNeverOverwrittenByAReload)
{
    showAndActivate();
    auto* editor = find<QPlainTextEdit>("customInstructionsView");
    // A text edit takes mouse input through its viewport, so the click goes there.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    ASSERT_EQ(controller->window()->focusWidget(), editor);

    didChangeCount = 0;
    // Twelve characters, each saved and announced by itself; nothing waits for the focus to leave.
    QTest::keyClicks(editor, u"Use SI units"_s);
    EXPECT_EQ(didChangeCount, 12);
    EXPECT_EQ(settingsStore.load().customInstructions, u"Use SI units"_s);

    // Another writer's change arrives while the editor has the focus: the typing stays.
    saveElsewhere([](TarnwickSettings& s) { s.customInstructions = u"Replaced"_s; });
    EXPECT_EQ(editor->toPlainText(), u"Use SI units"_s);
    // The store holds `Replaced` by now. The next key writes the editor's whole text back over it,
    // with the full stop added.
    QTest::keyClick(editor, Qt::Key_Period);
    EXPECT_EQ(settingsStore.load().customInstructions, u"Use SI units."_s);
    // No reload replaced the document: the typing can still be undone.
    EXPECT_TRUE(editor->document()->isUndoAvailable());

    // Without the focus the editor follows the store again.
    find<QWidget>("stylePopup")->setFocus();
    saveElsewhere([](TarnwickSettings& s) { s.customInstructions = u"Replaced"_s; });
    EXPECT_EQ(editor->toPlainText(), u"Replaced"_s);
}

// Both rows start with an error, and each is then cleared in a different way: the overlay's by
// recording, the screenshot's by restoring.
TEST_F(SettingsWindow, RecordingOrRestoringAShortcutClearsOnlyItsError)
{
    controller->setScreenshotShortcutRegistrationError(u"Shortcut unavailable. Restored previous shortcut."_s);
    // The blanks and the line break around this text must be gone from the label, as checked
    // below.
    controller->setOverlayShortcutRegistrationError(u"  Shortcut unavailable. Restored previous shortcut.\n"_s);
    auto* captureError = find<ElidedLabel>("shortcutErrorLabel");
    auto* overlayError = find<ElidedLabel>("overlayShortcutErrorLabel");
    // isHidden() reports only what was asked of the row itself. isVisible() would be false for
    // either row here, since the window has not been shown yet.
    EXPECT_FALSE(find<QWidget>("shortcutErrorLabelRow")->isHidden());
    EXPECT_EQ(overlayError->text(), u"Shortcut unavailable. Restored previous shortcut."_s);
    EXPECT_EQ(captureError->accessibleName(), u"Screenshot shortcut registration error"_s);

    showAndActivate();
    auto* overlayRecorder = find<HotKeyRecorderButton>("overlayShortcutButton");
    QTest::mouseClick(overlayRecorder, Qt::LeftButton);
    test::pressKey(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, test::xkey::k);
    // 0x900 is 0x100 for Ctrl plus 0x800 for Alt, with 40 for K.
    EXPECT_EQ(settingsStore.load().overlayHotKey, (TarnwickHotKey {40, 0x900}));
    EXPECT_TRUE(find<QWidget>("overlayShortcutErrorLabelRow")->isHidden());
    EXPECT_FALSE(find<QWidget>("shortcutErrorLabelRow")->isHidden());
    settle();
    EXPECT_TRUE(find<QWidget>("overlayShortcutErrorLabelRow")->isHidden()) << "the reload did not bring it back";

    // The overlay's success left this error alone; restoring the default clears it.
    clickOn(*this, "restoreShortcutButton");
    EXPECT_TRUE(find<QWidget>("shortcutErrorLabelRow")->isHidden());
    settle();
    EXPECT_TRUE(find<QWidget>("shortcutErrorLabelRow")->isHidden());
}

TEST_F(SettingsWindow, ErrorRowsShowAtMostTwoLines)
{
    // The text six times over, without the trailing space, is more than two lines can hold.
    const QString longText = u"Shortcut unavailable. Restored previous shortcut. "_s.repeated(6).trimmed();
    controller->setScreenshotShortcutRegistrationError(longText);
    controller->setOverlayShortcutRegistrationError(u"Shortcut unavailable. Restored previous shortcut."_s);
    showAndActivate();
    const auto* label = find<ElidedLabel>("shortcutErrorLabel");
    // displayedText() is what is left after wrapping and eliding, with a line break between the
    // lines.
    const QStringList lines = label->displayedText().split(u'\n');
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(u"…"_s)) << lines.last().toStdString();
    // An exact height: more would leave a gap under the text, less would cut into the second line.
    EXPECT_EQ(label->height(), 2 * label->fontMetrics().lineSpacing());
    ::test::saveWidgetPicture(*controller->window(), u"light"_s);
    ::test::applyTheme(::test::Theme::dark);
    ::test::saveWidgetPicture(*controller->window(), u"dark"_s);
    ::test::applyTheme(::test::Theme::breezeDark);
    ::test::saveWidgetPicture(*controller->window(), u"breezeDark"_s);
    ::test::applyTheme(::test::Theme::light);
}

TEST_F(SettingsWindow, TheCommandsToBindInTheDesktopShowInFull)
{
    // These notices hold a command the user has to enter elsewhere, so unlike a long error they
    // must not be cut short.
    controller->setScreenshotShortcutNotice(DesktopSettingsHotKeySlot::commandNotice(TarnwickHotKeyPurpose::capture));
    controller->setOverlayShortcutNotice(DesktopSettingsHotKeySlot::commandNotice(TarnwickHotKeyPurpose::overlay));
    showAndActivate();
    for (const char* label : {"shortcutErrorLabel", "overlayShortcutErrorLabel"})
        EXPECT_FALSE(find<ElidedLabel>(label)->displayedText().contains(u"…"_s)) << label;
    ::test::saveWidgetPicture(*controller->window(), u"light"_s);
    ::test::applyTheme(::test::Theme::dark);
    ::test::saveWidgetPicture(*controller->window(), u"dark"_s);
    ::test::applyTheme(::test::Theme::light);
}

// The colour of the label's most inked pixel: the one farthest in lightness from the window behind it.
QColor inkOf(QWidget& label)
{
    // The loops below run over the image's own size in pixels, not the label's, so a scaled screen
    // works too.
    const QImage image = label.grab().toImage();
    const int background = label.palette().color(QPalette::Window).lightness();
    // Starts from the background itself, so a label that draws nothing gives back the window
    // colour.
    QColor ink = label.palette().color(QPalette::Window);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Smoothed edges of letters blend text and background, so the farthest pixel is the
            // one nearest to the true text colour. On a tie the first one found stays.
            if (std::abs(pixel.lightness() - background) > std::abs(ink.lightness() - background))
                ink = pixel;
        }
    }
    return ink;
}

// Red must lead the stronger of the other two by more than 60. (200, 40, 40) leads by 160 and
// counts; a grey such as (90, 90, 90) leads by 0 and does not.
bool isRed(const QColor& colour)
{
    return colour.red() - std::max(colour.green(), colour.blue()) > 60;
}

// An unset text and a blank one are different inputs, hence the optionals. `red` stands for the
// whole error look: it decides both the ink and the accessible name expected.
struct ShortcutRowCase {
    const char* name;
    std::optional<QString> error;
    std::optional<QString> notice;
    QString shown;
    bool red;
};

class SettingsShortcutRow : public ::testing::TestWithParam<std::tuple<ShortcutRowCase, ::test::Theme>>,
                            public SettingsWindowTestBase { };

// An error is red; the desktop's guidance reads as secondary text; an error hides the notice.
TEST_P(SettingsShortcutRow, ShowsTheErrorInRedElseTheNoticeInSecondaryText)
{
    const auto& [row, theme] = GetParam();
    ::test::applyTheme(theme);
    // The notice goes in first, so an error has to take the place of a notice already there, and a
    // blank error has to leave it.
    controller->setScreenshotShortcutNotice(row.notice);
    controller->setScreenshotShortcutRegistrationError(row.error);
    showAndActivate();
    auto* label = find<ElidedLabel>("shortcutErrorLabel");
    EXPECT_EQ(label->text(), row.shown);
    EXPECT_EQ(label->accessibleName(),
        row.red ? u"Screenshot shortcut registration error"_s : u"Screenshot shortcut notice"_s);
    const QColor ink = inkOf(*label);
    // Compared both ways: a notice drawn in red fails just as an error that is not.
    EXPECT_EQ(isRed(ink), row.red) << ink.name().toStdString();
    ::test::applyTheme(::test::Theme::light);
}

// The last row is the subtle one: an error of two spaces counts as none, so the notice stays and
// keeps its secondary colour.
const ShortcutRowCase shortcutRowCases[] = {
    {"error", u"Shortcut unavailable."_s, std::nullopt, u"Shortcut unavailable."_s, true},
    {"notice", std::nullopt, u"Your desktop uses Ctrl+Alt+P for this shortcut."_s,
        u"Your desktop uses Ctrl+Alt+P for this shortcut."_s, false},
    {"errorAndNotice", u"Shortcut unavailable."_s, u"Your desktop uses Ctrl+Alt+P for this shortcut."_s,
        u"Shortcut unavailable."_s, true},
    {"blankErrorAndNotice", u"  "_s, u"Your desktop uses Ctrl+Alt+P for this shortcut."_s,
        u"Your desktop uses Ctrl+Alt+P for this shortcut."_s, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, SettingsShortcutRow,
    ::testing::Combine(
        ::testing::ValuesIn(shortcutRowCases), ::testing::Values(::test::Theme::light, ::test::Theme::dark)),
    test::PrintedName());

// `area` is a function and not a fixed rectangle, because the control's size is known only once
// the window is laid out.
struct EdgeCase {
    const char* name;
    const char* objectName;
    // The part of the control that shows only its edge and what lies behind it.
    QRect (*area)(const QWidget& control);
};

QRect wholeControl(const QWidget& control)
{
    return control.rect();
}

// The slider at its lowest value: the groove's far end, away from the handle.
QRect grooveEnd(const QWidget& control)
{
    // The last third of the width, down to just under the middle, which keeps clear of the tick
    // marks below the groove. A slider of 300 by 24 gives x 200, width 100 and height 14.
    return QRect(control.width() * 2 / 3, 0, control.width() / 3, control.height() / 2 + 2);
}

const EdgeCase edgeCases[] = {
    {"launch at login check box", "launchAtLoginSwitch", wholeControl},
    {"custom instructions field", "customInstructionsView", wholeControl},
    {"token progress track", "tokenProgressIndicator", wholeControl},
    {"font size slider groove", "fontSlider", grooveEnd},
};

class SettingsControlEdge : public ::testing::TestWithParam<std::tuple<EdgeCase, ::test::Theme>>,
                            public SettingsWindowTestBase { };

// A control's edge stands out at 3:1 from the window in every theme.
TEST_P(SettingsControlEdge, StandsOutFromTheWindow)
{
    const auto& [row, theme] = GetParam();
    ::test::applyTheme(theme);
    // The lowest size puts the slider's handle at the near end, clear of the stretch that
    // grooveEnd() measures. The other controls do not depend on it.
    saveElsewhere([](TarnwickSettings& settings) { settings.chatFontSize = TarnwickSettings::minimumChatFontSize; });
    showAndActivate();
    auto* control = find<QWidget>(row.objectName);
    const QImage image = ::test::renderWidget(*control);
    ::test::savePicture(image);
    // Read after the theme change, so each theme is measured against its own background.
    const QColor window = control->palette().color(QPalette::Window);
    EXPECT_GE(::test::shownContrast(image, row.area(*control), window), 3.0);
    ::test::applyTheme(::test::Theme::light);
}

INSTANTIATE_TEST_SUITE_P(Controls, SettingsControlEdge,
    ::testing::Combine(::testing::ValuesIn(edgeCases),
        ::testing::Values(::test::Theme::light, ::test::Theme::dark, ::test::Theme::breezeDark)),
    test::PrintedName());

// Covers three ways of saying that there is no error: unset, empty and white space alone.
struct BlankErrorCase {
    const char* name;
    std::optional<QString> error;
};

class SettingsWindowBlankError : public ::testing::TestWithParam<BlankErrorCase>, public SettingsWindowTestBase { };

TEST_P(SettingsWindowBlankError, HidesTheErrorRow)
{
    controller->setScreenshotShortcutRegistrationError(u"Shortcut unavailable."_s);
    showAndActivate();
    // The row must be on show first, or the check at the end would pass for a row that had never
    // appeared.
    ASSERT_FALSE(find<QWidget>("shortcutErrorLabelRow")->isHidden());
    controller->setScreenshotShortcutRegistrationError(GetParam().error);
    EXPECT_TRUE(find<QWidget>("shortcutErrorLabelRow")->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Errors, SettingsWindowBlankError,
    ::testing::Values(BlankErrorCase {"none", std::nullopt}, BlankErrorCase {"empty", u""_s},
        BlankErrorCase {"whiteSpace", u" \n\t"_s}),
    test::CaseName());

TEST_F(SettingsWindow, ARefusedLoginItemChangeShowsTheErrorAndFlipsTheSwitchBack)
{
    showAndActivate();
    auto* launchAtLogin = find<QCheckBox>("launchAtLoginSwitch");
    QTest::mouseClick(launchAtLogin, Qt::LeftButton);
    EXPECT_TRUE(loginItem->enabled);
    EXPECT_TRUE(launchAtLogin->isChecked());
    // Launch at login lives in the login item and not in the settings, so the store announces
    // nothing.
    EXPECT_EQ(didChangeCount, 0);

    loginItem->refuse = true;
    // The switch is on, so this click asks for off, and the fake throws.
    QTest::mouseClick(launchAtLogin, Qt::LeftButton);
    // The refused request is in the list as well, because the fake records before it throws.
    EXPECT_EQ(loginItem->requests, (QList<bool> {true, false}));
    // Back to on, which is what the login item still reports.
    EXPECT_TRUE(launchAtLogin->isChecked());
    EXPECT_FALSE(find<QWidget>("loginItemErrorLabelRow")->isHidden());
    // The label shows a fixed sentence; the exception's own text, with its path, does not appear
    // in it.
    EXPECT_EQ(find<ElidedLabel>("loginItemErrorLabel")->text(), u"Launch at Login could not be updated."_s);

    // A reload keeps the error; the next accepted change clears it.
    saveElsewhere([](TarnwickSettings& s) { s.chatFontSize = 15; });
    EXPECT_FALSE(find<QWidget>("loginItemErrorLabelRow")->isHidden());
    loginItem->refuse = false;
    // The same click is accepted now: the switch goes off and the error row disappears.
    QTest::mouseClick(launchAtLogin, Qt::LeftButton);
    EXPECT_FALSE(launchAtLogin->isChecked());
    EXPECT_TRUE(find<QWidget>("loginItemErrorLabelRow")->isHidden());
}

TEST_F(SettingsWindow, AnAutostartFolderUnderARegularFileShowsTheError)
{
    // A regular file named `config` stands where a folder is needed, so `config/autostart` cannot
    // be created, whatever rights the user has.
    test::writeFile(folder.filePath(u"config"_s), "a file, not a folder");
    // Replaces the controller that the base class made, so the real login item is used in place of
    // the fake.
    makeController(
        accountService, [] { return AppConfig(); },
        std::make_shared<XDGAutostartLoginItem>(
            folder.filePath(u"config/autostart"_s), QStringList(), u"/usr/bin/tarnwick"_s));
    showAndActivate();
    auto* launchAtLogin = find<QCheckBox>("launchAtLoginSwitch");
    QTest::mouseClick(launchAtLogin, Qt::LeftButton);
    // The failed write leaves the login item off, and the switch has to return to that.
    EXPECT_FALSE(launchAtLogin->isChecked());
    EXPECT_EQ(find<ElidedLabel>("loginItemErrorLabel")->text(), u"Launch at Login could not be updated."_s);
    EXPECT_FALSE(find<QWidget>("loginItemErrorLabelRow")->isHidden());
    ::test::saveWidgetPicture(*controller->window());
}

TEST_F(SettingsWindow, ChoosingAFolderUsesAWindowModalDialogWithoutANestedLoop)
{
    // Two levels with long names, so that the path is too wide for the field later on.
    const QString chosen = folder.filePath(u"Screen shots with a rather long name/for the middle elision"_s);
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(QDir().mkpath(desktop));
    showAndActivate();
    didChangeCount = 0;
    // A dialog run with exec() would hold this call until it was closed, and the test would hang
    // here.
    clickOn(*this, "chooseDirectoryButton");
    // The click returned: the dialog runs in the window's own event loop.
    auto* dialog = controller->window()->findChild<QFileDialog*>(u"chooseDirectoryDialog"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), u"Choose Screenshot Save Folder"_s);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // The dialog opens at the folder in use, which is the desktop while nothing else is chosen.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(desktop).absolutePath());

    // A second click raises the same dialog.
    clickOn(*this, "chooseDirectoryButton");
    EXPECT_EQ(controller->window()->findChildren<QFileDialog*>().size(), 1);

    dialog->selectFile(chosen);
    // QFileDialog narrows accept() to protected, while in QDialog it is public. The call is
    // virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
    // Checked before settle(): accepting the dialog saves the folder there and then.
    EXPECT_EQ(didChangeCount, 1);
    EXPECT_EQ(settingsStore.load().screenshotDirectory, QUrl::fromLocalFile(chosen));
    settle();
    const auto* field = find<ElidedLabel>("directoryField");
    EXPECT_EQ(field->text(), chosen);
    // The middle is cut and both ends stay, so the root and the last folder can still be read.
    EXPECT_TRUE(field->displayedText().contains(u"…"_s)) << field->displayedText().toStdString();
    EXPECT_TRUE(field->displayedText().startsWith(QDir::rootPath())) << field->displayedText().toStdString();
    EXPECT_TRUE(field->displayedText().endsWith(u"elision"_s)) << field->displayedText().toStdString();
    ::test::saveWidgetPicture(*controller->window());
}

// The folder shown is the one captures go to: the settings may name folders that are gone.
TEST_F(SettingsWindow, TheSaveFolderShownIsWhereCapturesGo)
{
    // Only the name is built here; the folder itself is made at the end of the test.
    const QString shots = folder.filePath(u"shots"_s);
    saveElsewhere([&shots](TarnwickSettings& s) { s.screenshotDirectory = QUrl::fromLocalFile(shots); });
    EXPECT_EQ(find<ElidedLabel>("directoryField")->text(), desktop) << "the chosen folder is gone";

    // With the desktop gone too, the next fallback is the private folder, which is shown although
    // the fixture did not make it.
    ASSERT_TRUE(QDir(desktop).removeRecursively());
    // An empty change still announces, which makes the window look at the disk again.
    saveElsewhere([](TarnwickSettings&) {});
    EXPECT_EQ(find<ElidedLabel>("directoryField")->text(), privateFolder) << "a new home without a Desktop";
    EXPECT_EQ(settingsStore.load().screenshotDirectory, QUrl::fromLocalFile(shots)) << "the choice stays";
    ::test::saveWidgetPicture(*controller->window(), u"light"_s);
    ::test::applyTheme(::test::Theme::dark);
    ::test::saveWidgetPicture(*controller->window(), u"dark"_s);
    ::test::applyTheme(::test::Theme::light);

    // The stored choice was kept all along, so it takes effect again once the folder is there and
    // the window reloads.
    ASSERT_TRUE(QDir().mkpath(shots));
    saveElsewhere([](TarnwickSettings&) {});
    EXPECT_EQ(find<ElidedLabel>("directoryField")->text(), shots);
}

TEST_F(SettingsWindow, CancellingTheFolderDialogChangesNothing)
{
    clickOn(*this, "chooseDirectoryButton");
    auto* dialog = controller->window()->findChild<QFileDialog*>(u"chooseDirectoryDialog"_s);
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // Runs any deferred delete of the closed dialog; without it the dialog could still be counted
    // below.
    settle();
    EXPECT_EQ(didChangeCount, 0);
    EXPECT_EQ(controller->window()->findChildren<QFileDialog*>().size(), 0);
}

TEST_F(SettingsWindow, OpeningAgainCentresTheWindowOnlyWhenItWasHidden)
{
    QWidget* window = controller->window();
    EXPECT_EQ(window->height(), 740);
    EXPECT_GE(window->width(), 560);
    // 384 is the logical height of the smaller screen in the small-screen test, so the window must
    // be able to shrink below it.
    EXPECT_LT(window->minimumHeight(), 384) << "resizable down to small screens";
    EXPECT_GT(window->maximumHeight(), 740);
    // Both buttons are tested at once: the result is zero only if neither flag is set.
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The first showing learns the size of the window manager's frame.
    showAndActivate();
    // Closed and opened again, so that this centring already counts the frame's real size.
    window->close();
    showAndActivate();
    const QRect screen = window->screen()->availableGeometry();
    const QPoint centred = window->pos();
    // One pixel of slack, as halving an odd difference has to round one way.
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - screen.center().y()), 1);

    // Moved while open: another showWindow() must leave the window where it was put.
    window->move(centred + QPoint(30, 20));
    controller->showWindow();
    EXPECT_EQ(window->pos(), centred + QPoint(30, 20));

    // After a close the moved position is forgotten and the window returns to the centre.
    window->close();
    EXPECT_FALSE(window->isVisible());
    controller->showWindow();
    EXPECT_EQ(window->pos(), centred);
}

TEST(WindowPlacement, CentresButKeepsTheTitleBarOnTheScreen)
{
    // Only the frame's size counts; its own position of 900, 900 must not matter. The first case
    // gives (1440 - 564) / 2 = 438 and (900 - 770) / 2 = 65.
    const QRect frame(900, 900, 564, 770);
    EXPECT_EQ(centredWindowPosition(frame, {0, 0, 1440, 900}), QPoint(438, 65));
    // A screen with an offset adds it: 1440 + (1920 - 564) / 2 = 2118 and 24 + (1056 - 770) / 2 =
    // 167.
    EXPECT_EQ(centredWindowPosition(frame, {1440, 24, 1920, 1056}), QPoint(2118, 167));
    // The frame is 34 taller than the 736 on offer. Centring would put it 17 above the area, so
    // the top is held at 32 and the bottom runs over.
    EXPECT_EQ(centredWindowPosition(frame, {0, 32, 1366, 736}), QPoint(401, 32));
    // Too large both ways, so it starts at the area's top left corner.
    EXPECT_EQ(centredWindowPosition(frame, {100, 50, 400, 300}), QPoint(100, 50));
}

TEST(WindowPlacement, FitsTheWindowToTheScreenDownToItsMinimum)
{
    const QSize preferred(576, 740);
    const QSize minimum(576, 220);
    // The sizes leave out the frame, so its margins come off the screen first: 2 + 2 = 4 across
    // and 28 + 2 = 30 down.
    const QMargins frame(2, 28, 2, 2);
    EXPECT_EQ(fittedWindowSize(preferred, minimum, frame, {0, 0, 1440, 900}), preferred);
    // 736 - 30 = 706, short of the preferred 740; the width is not touched.
    EXPECT_EQ(fittedWindowSize(preferred, minimum, frame, {0, 32, 1366, 736}), QSize(576, 706));
    // 360 - 30 = 330. The width still fits, with 683 - 4 = 679 against 576.
    EXPECT_EQ(fittedWindowSize(preferred, minimum, frame, {0, 24, 683, 360}), QSize(576, 330));
    // Only 396 by 170 would be left, less than the minimum both ways, so the minimum wins and the
    // window overhangs the screen.
    EXPECT_EQ(fittedWindowSize(preferred, minimum, frame, {0, 0, 400, 200}), minimum);
}

// The key is given twice, as Qt names it and as the key code that pressKey() takes with it.
struct CloseKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    quint32 keycode;
};

class SettingsWindowCloseKey : public ::testing::TestWithParam<CloseKeyCase>, public SettingsWindowTestBase { };

TEST_P(SettingsWindowCloseKey, ClosesTheWindow)
{
    int closes = 0;
    // Counted and not just noted, since a key handled twice would still leave the window closed
    // but report it twice.
    controller->setOnClose([&closes] { ++closes; });
    showAndActivate();
    // The focus sits in a popup on purpose: the key must close the window from inside a control
    // too.
    find<QWidget>("stylePopup")->setFocus();
    test::pressKey(GetParam().key, GetParam().modifiers, GetParam().keycode);
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, SettingsWindowCloseKey,
    ::testing::Values(CloseKeyCase {"ctrlW", Qt::Key_W, Qt::ControlModifier, test::xkey::w},
        CloseKeyCase {"escape", Qt::Key_Escape, Qt::NoModifier, test::xkey::escape}),
    test::CaseName());

TEST_F(SettingsWindow, ControlQQuits)
{
    showAndActivate();
    // The focus is in the text editor, which takes keys of its own; the shortcut has to work from
    // there as well.
    find<QWidget>("customInstructionsView")->setFocus();
    test::pressKey(Qt::Key_Q, Qt::ControlModifier, test::xkey::q);
    EXPECT_EQ(quitCount, 1);
    // The fixture only counts the quit request, so the window stays open, and the key must not
    // close it as a side effect.
    EXPECT_TRUE(controller->window()->isVisible());
}

} // namespace
} // namespace tarnwick
