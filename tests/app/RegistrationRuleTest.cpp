// The rule that keeps the stored shortcuts registered, driven through the delegate's settings
// observer with shortcut services that another program may hold.
#include "app/AppFakes.h"
#include "support/CaseName.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using test::DelegateHarness;

constexpr quint32 ctrlShift = TarnwickHotKey::commandModifier | TarnwickHotKey::shiftModifier;
// The shortcut in force when a case launches without storing another one first.
const TarnwickHotKey ctrlShift2 = TarnwickHotKey::defaultCapture();
const TarnwickHotKey ctrlShift6 {0x16, ctrlShift};
// Expected when a new shortcut fails and the previous one registers again; when that fails too, or
// there is no different one to go back to, the shorter text below is expected.
const QString restored = QStringLiteral("Shortcut unavailable. Restored previous shortcut.");
const QString unavailable = QStringLiteral("Shortcut unavailable.");

// Lets queued observers, and the observers they queue in turn, run.
void settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

// One action of a case. The shortcut is left at its default for launch and changeFontSize, which
// do not read it.
struct Step {
    enum Kind { store, launch, hold, free, choose, changeFontSize } kind;
    TarnwickHotKey hotKey {};
};

// A sequence of steps and the state expected after the last one: what is stored, what the delegate
// reports and which capture shortcut is registered. No shortcut in expectedActive means that the
// last attempt failed.
struct RuleCase {
    const char* name;
    std::vector<Step> steps;
    TarnwickHotKey expectedStored;
    std::optional<QString> expectedError;
    std::optional<TarnwickHotKey> expectedActive;
};

class RegistrationRuleTest : public testing::TestWithParam<RuleCase> {
protected:
    void run(const Step& step)
    {
        // Loaded afresh for each step, because the delegate may have put the previous shortcut
        // back in the store. Saving an older copy in changeFontSize would bring the refused
        // shortcut back.
        TarnwickSettings settings = harness.store.load();
        switch (step.kind) {
        case Step::store:
            // Saved without a notification, so before a launch it acts as a choice left from an
            // earlier run.
            settings.captureHotKey = step.hotKey;
            harness.store.save(settings);
            break;
        case Step::launch:
            harness.launch();
            break;
        case Step::hold:
            // Holding or freeing a shortcut sends no settings notification, so a case needs a
            // later launch, choose or changeFontSize to make the delegate try again.
            harness.holders->hold(step.hotKey);
            break;
        case Step::free:
            harness.holders->free(step.hotKey);
            break;
        case Step::choose:
        case Step::changeFontSize:
            // Both kinds save and notify alike. The font size serves as a change that leaves the
            // shortcut alone, which shows that registration is retried on any saved change, not
            // just on a new shortcut.
            if (step.kind == Step::choose)
                settings.captureHotKey = step.hotKey;
            else
                settings.chatFontSize += 1;
            harness.store.save(settings);
            harness.store.notifyDidChange();
            settle();
            break;
        }
    }

    // The capture shortcut now active: the last registration of it, when it succeeded.
    std::optional<TarnwickHotKey> activeCaptureShortcut() const
    {
        // Searched from the newest entry, since the list keeps earlier attempts. After launching
        // with Ctrl+Shift+2, being refused Ctrl+Shift+6 and going back, the newest capture entry
        // is Ctrl+Shift+2 again.
        for (auto entry = harness.holders->registrations.crbegin(); entry != harness.holders->registrations.crend();
             ++entry) {
            if (entry->first != TarnwickHotKeyPurpose::capture)
                continue;
            // This asks what is held now, not what was held when the entry was made. A case that
            // frees a shortcut must therefore cause a new registration before the check, or an old
            // failed attempt would count as active.
            if (harness.holders->unavailable.contains({entry->second.keyCode, entry->second.modifierFlags}))
                return std::nullopt;
            return entry->second;
        }
        return std::nullopt;
    }

    DelegateHarness harness;
};

TEST_P(RegistrationRuleTest, OutcomeAfterTheSteps)
{
    for (const Step& step : GetParam().steps)
        run(step);
    EXPECT_EQ(harness.store.load().captureHotKey, GetParam().expectedStored);
    EXPECT_EQ(harness.delegate->captureHotKeyRegistrationError(), GetParam().expectedError);
    EXPECT_EQ(activeCaptureShortcut(), GetParam().expectedActive);
    // No case holds the default overlay shortcut, so an error here would mean that a capture
    // failure leaked into the other purpose.
    EXPECT_EQ(harness.delegate->overlayHotKeyRegistrationError(), std::nullopt) << "the other shortcut is untouched";
}

// In restoreFailingToo the store goes back to Ctrl+Shift+2 although registering it fails as well.
// That is why, in the longer case that follows from it, freeing Ctrl+Shift+2 and changing the font
// size is enough to register it and clear the error. A choice already refused at launch has no
// predecessor, so it stays stored and is tried again later.
INSTANTIATE_TEST_SUITE_P(Rule, RegistrationRuleTest,
    testing::Values(
        RuleCase {"success", {{Step::launch}, {Step::choose, ctrlShift6}}, ctrlShift6, std::nullopt, ctrlShift6},
        RuleCase {"failureWithADifferentShortcutRestoresThePreviousOne",
            {{Step::launch}, {Step::hold, ctrlShift6}, {Step::choose, ctrlShift6}}, ctrlShift2, restored, ctrlShift2},
        RuleCase {"failureWithTheSameShortcutSavesNothing", {{Step::hold, ctrlShift2}, {Step::launch}}, ctrlShift2,
            unavailable, std::nullopt},
        RuleCase {"storedChoiceHeldAtLaunchIsNotOverwritten",
            {{Step::store, ctrlShift6}, {Step::hold, ctrlShift6}, {Step::launch}}, ctrlShift6, unavailable,
            std::nullopt},
        RuleCase {"restoreFailingToo",
            {{Step::launch}, {Step::hold, ctrlShift6}, {Step::hold, ctrlShift2}, {Step::choose, ctrlShift6}},
            ctrlShift2, unavailable, std::nullopt},
        RuleCase {"nextChangeClearsTheError",
            {{Step::launch}, {Step::hold, ctrlShift6}, {Step::choose, ctrlShift6}, {Step::changeFontSize}}, ctrlShift2,
            std::nullopt, ctrlShift2},
        RuleCase {"nextChangeClearsTheErrorAfterTheRestoreFailedToo",
            {{Step::launch}, {Step::hold, ctrlShift6}, {Step::hold, ctrlShift2}, {Step::choose, ctrlShift6},
                {Step::free, ctrlShift2}, {Step::changeFontSize}},
            ctrlShift2, std::nullopt, ctrlShift2},
        RuleCase {"storedChoiceHeldAtLaunchRegistersOnceFree",
            {{Step::store, ctrlShift6}, {Step::hold, ctrlShift6}, {Step::launch}, {Step::free, ctrlShift6},
                {Step::changeFontSize}},
            ctrlShift6, std::nullopt, ctrlShift6}),
    test::CaseName());

TEST(RegistrationRule, EverySettingsChangeRegistersBothShortcutsOnALaterLoopTurn)
{
    DelegateHarness harness;
    harness.launch();
    // Launch registers once for each purpose, which is the baseline for the counts below.
    ASSERT_EQ(harness.holders->registrations.size(), 2);

    TarnwickSettings settings = harness.store.load();
    settings.chatFontSize = 17;
    harness.store.save(settings);
    harness.store.notifyDidChange();
    // The notification has returned, but the registration is only queued; settle lets it run.
    EXPECT_EQ(harness.holders->registrations.size(), 2) << "not while the saving code still runs";
    settle();
    // A font size change alone repeats both registrations: two from launch and two more make four,
    // with the new ones at indexes 2 and 3.
    ASSERT_EQ(harness.holders->registrations.size(), 4);
    EXPECT_EQ(harness.holders->registrations[2].first, TarnwickHotKeyPurpose::capture);
    EXPECT_EQ(harness.holders->registrations[3].first, TarnwickHotKeyPurpose::overlay);
}

TEST(RegistrationRule, SettingsWindowGetsTheErrorsAtCreationAndFromLaterRegistrations)
{
    DelegateHarness harness;
    // Held before launch, so the error already exists when the settings window is created and must
    // be handed over then.
    harness.holders->hold(TarnwickHotKey::defaultOverlay());
    harness.launch();
    harness.delegate->showSettings();
    ASSERT_NE(harness.settingsWindow, nullptr);
    // The fake window records each value it is given, so a single entry shows that creation passed
    // the state once, even when there was no error.
    EXPECT_EQ(harness.settingsWindow->screenshotErrors, QList<std::optional<QString>>({std::nullopt}));
    EXPECT_EQ(harness.settingsWindow->overlayErrors, QList<std::optional<QString>>({unavailable}));

    harness.holders->hold(ctrlShift6);
    TarnwickSettings settings = harness.store.load();
    settings.captureHotKey = ctrlShift6;
    harness.store.save(settings);
    harness.store.notifyDidChange();
    settle();
    // The failure pushes its error; the restored shortcut's success pushes nothing.
    EXPECT_EQ(harness.settingsWindow->screenshotErrors, QList<std::optional<QString>>({std::nullopt, restored}));
    // The delegate keeps the message after the previous shortcut registers, so the user can still
    // learn why the choice was undone.
    EXPECT_EQ(harness.delegate->captureHotKeyRegistrationError(), restored);
}

TEST(RegistrationRule, TheDesktopsGuidanceShowsAsANoticeUnlessARegistrationFailed)
{
    const QString notice = QStringLiteral("Your desktop uses Ctrl+Alt+P for this shortcut.");
    DelegateHarness harness;
    harness.holders->hold(TarnwickHotKey::defaultOverlay());
    harness.launch();
    harness.delegate->showSettings();
    ASSERT_NE(harness.settingsWindow, nullptr);

    for (const TarnwickHotKeyPurpose purpose : {TarnwickHotKeyPurpose::capture, TarnwickHotKeyPurpose::overlay}) {
        // The notice is placed in the fake first and the callback run second, as the callback
        // carries no arguments and the notice has to be there by then.
        harness.holders->notices[purpose] = {notice, HotKeyNotice::Kind::guidance};
        harness.holders->onNoticeChanged.at(purpose)();
    }
    EXPECT_EQ(harness.settingsWindow->screenshotNotices.back(), notice);
    EXPECT_EQ(harness.settingsWindow->screenshotErrors.back(), std::nullopt);
    EXPECT_EQ(harness.delegate->captureHotKeyRegistrationError(), std::nullopt);
    // The overlay shortcut was refused at launch, so its failure stays and the guidance is
    // withheld; the capture shortcut registered, so its guidance shows.
    EXPECT_EQ(harness.settingsWindow->overlayErrors.back(), unavailable) << "the failure says more";
    EXPECT_EQ(harness.settingsWindow->overlayNotices.back(), std::nullopt);
}

TEST(RegistrationRule, TheDesktopsRefusalShowsAsAnError)
{
    DelegateHarness harness;
    harness.launch();
    harness.delegate->showSettings();
    ASSERT_NE(harness.settingsWindow, nullptr);

    // Every registration succeeded here. The failure kind alone sends the same callback's text to
    // the error instead of the notice, and to the delegate's own error as well.
    harness.holders->notices[TarnwickHotKeyPurpose::capture] = {unavailable, HotKeyNotice::Kind::failure};
    harness.holders->onNoticeChanged.at(TarnwickHotKeyPurpose::capture)();
    EXPECT_EQ(harness.settingsWindow->screenshotErrors.back(), unavailable);
    EXPECT_EQ(harness.settingsWindow->screenshotNotices.back(), std::nullopt);
    EXPECT_EQ(harness.delegate->captureHotKeyRegistrationError(), unavailable);
}

} // namespace
} // namespace tarnwick
