/*
 * Drives the shortcut button of a real settings window with synthetic key presses. A click starts
 * recording, pressKey delivers one key to the focused button, and the tests then compare the
 * button's text, the beeps, the stored shortcut and the number of change notices. A second group
 * covers what happens when recording ends by loss of focus or was never started. The window must
 * be active and the button focused first, because pressKey aims at whichever widget has the focus.
 */
#include "KeyPresses.h"
#include "SettingsWindowFixture.h"
#include "app/settings/HotKeyRecorderButton.h"
#include "chat/FakeAccountService.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QTest>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

struct RecorderCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Names the physical key, separately from `key`, which is what the layout makes of it. The two
    // disagree in the German layout row, and the keycode wins.
    quint32 xKeycode;
    // Empty when nothing may be stored; the default shortcut must then still be in the settings
    // and no change be announced.
    std::optional<TarnwickHotKey> recorded;
    QString title; // what the button shows afterwards
    bool beeps;
    // A refused key beeps and leaves recording on, whereas Escape ends it silently and brings the
    // old title back.
    bool stillRecording;
};

const RecorderCase recorderCases[] = {
    {"escape", Qt::Key_Escape, Qt::NoModifier, test::xkey::escape, std::nullopt, u"Ctrl+Shift+2"_s, false, false},
    {"modifier only", Qt::Key_Control, Qt::ControlModifier, test::xkey::leftControl, std::nullopt,
        u"Press shortcut..."_s, false, true},
    {"letter without modifiers", Qt::Key_K, Qt::NoModifier, test::xkey::k, std::nullopt, u"Press shortcut..."_s, true,
        true},
    {"ctrl shift k", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, test::xkey::k, TarnwickHotKey {40, 0x300},
        u"Ctrl+Shift+K"_s, false, false},
    {"super f1", Qt::Key_F1, Qt::MetaModifier, test::xkey::f1, TarnwickHotKey {122, 0x1000}, u"Super+F1"_s, false,
        false},
    // Ctrl+Shift+3 is reserved; with Shift the layout reports "#" for that key.
    {"not recordable", Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier, test::xkey::digit3, std::nullopt,
        u"Press shortcut..."_s, true, true},
    // Shift alone is no modifier: Shift+2 would take "@" from every other application.
    {"shift alone", Qt::Key_At, Qt::ShiftModifier, test::xkey::digit2, std::nullopt, u"Press shortcut..."_s, true,
        true},
    {"ctrl q while recording", Qt::Key_Q, Qt::ControlModifier, test::xkey::q, std::nullopt, u"Press shortcut..."_s,
        true, true},
    {"ctrl w while recording", Qt::Key_W, Qt::ControlModifier, test::xkey::w, std::nullopt, u"Press shortcut..."_s,
        true, true},
    {"tab", Qt::Key_Tab, Qt::NoModifier, test::xkey::tab, std::nullopt, u"Press shortcut..."_s, true, true},
    // A German layout puts Z where US keyboards have Y: the physical key is what is stored.
    {"physical key, not the layout's letter", Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier, test::xkey::y,
        TarnwickHotKey {16, 0x900}, u"Ctrl+Alt+Y"_s, false, false},
};

class HotKeyRecorder : public ::testing::TestWithParam<RecorderCase>, public test::SettingsWindowFixture {
protected:
    HotKeyRecorder()
    {
        ::test::applyTheme(::test::Theme::light);
        makeController(accountService, [] { return AppConfig(); });
        showAndActivate();
        recorder = find<HotKeyRecorderButton>("shortcutButton");
        recorder->beep = [this] { ++beeps; };
        recorder->setFocus();
        // Reset last, so that only changes made by the test itself are counted.
        didChangeCount = 0;
    }

    test::FakeAccountService accountService;
    HotKeyRecorderButton* recorder = nullptr;
    int beeps = 0;
};

TEST_P(HotKeyRecorder, RecordsOnlyRecordableShortcuts)
{
    const RecorderCase& c = GetParam();
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->text(), u"Press shortcut..."_s);
    ::test::saveWidgetPicture(*controller->window(), u"recording"_s);

    test::pressKey(c.key, c.modifiers, c.xKeycode);

    EXPECT_EQ(recorder->isRecording(), c.stillRecording);
    EXPECT_EQ(recorder->text(), c.title);
    EXPECT_EQ(beeps, c.beeps ? 1 : 0);
    EXPECT_EQ(settingsStore.load().captureHotKey, c.recorded.value_or(TarnwickHotKey::defaultCapture()));
    EXPECT_EQ(didChangeCount, c.recorded ? 1 : 0);
    // The window's Escape, Ctrl+W and Ctrl+Q went to the recorder.
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(quitCount, 0);
    EXPECT_EQ(QApplication::focusWidget(), recorder);

    // The title is read again once pending work has run, since a late refresh from the settings
    // could overwrite it.
    settle();
    EXPECT_EQ(recorder->text(), c.title);
    if (c.recorded) {
        EXPECT_EQ(recorder->toolTip(), u"Current screenshot shortcut: "_s + c.title);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, HotKeyRecorder, ::testing::ValuesIn(recorderCases), test::CaseName());

// Reuses the set-up for tests without a row. They are declared with TEST_F, so GetParam() must not
// be called in them.
class HotKeyRecorderFocus : public HotKeyRecorder { };

TEST_F(HotKeyRecorderFocus, LeavingTheButtonEndsRecording)
{
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    // Nothing was recorded, so the title falls back to the default shortcut.
    find<QWidget>("stylePopup")->setFocus();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->text(), u"Ctrl+Shift+2"_s);
}

TEST_F(HotKeyRecorderFocus, TheWindowsShortcutsWorkWhenNotRecording)
{
    // Ctrl+Q goes first: it is only counted here and leaves the window open, while Escape hides
    // the window and pressKey needs a focused widget.
    test::pressKey(Qt::Key_Q, Qt::ControlModifier, test::xkey::q);
    EXPECT_EQ(quitCount, 1);
    test::pressKey(Qt::Key_Escape, Qt::NoModifier, test::xkey::escape);
    EXPECT_FALSE(controller->window()->isVisible());
}

} // namespace
} // namespace tarnwick
