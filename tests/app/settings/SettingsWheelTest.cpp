// The wheel on the real X server, turned by xdotool over each kind of control of the settings page.
#include "SettingsWindowFixture.h"
#include "chat/FakeAccountService.h"
#include "support/CaseName.h"
#include "support/Xdotool.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tarnwick {
namespace {

using test::PrintTo;

constexpr int liveness = 10'000;

struct WheelCase {
    const char* name;
    const char* objectName;
};

const WheelCase wheelCases[] = {
    {"StylePopup", "stylePopup"},
    {"DefaultModelPopup", "defaultModelPopup"},
    {"FormatPopup", "formatPopup"},
    {"VerbosityPopup", "verbosityPopup"},
    {"ReasoningPopup", "reasoningPopup"},
    {"FontSlider", "fontSlider"},
    {"FontStepper", "fontStepper"},
};

// What a control shows: the drop-down's entry or the slider's value.
int shownValue(const QWidget& control)
{
    if (const auto* popup = qobject_cast<const QComboBox*>(&control))
        return popup->currentIndex();
    return qobject_cast<const QAbstractSlider*>(&control)->value();
}

class SettingsWheel : public ::testing::TestWithParam<WheelCase>, public test::SettingsWindowFixture {
protected:
    SettingsWheel()
    {
        makeController(accountService, [] { return AppConfig(); });
    }

    // Shows a window lower than its page, with `control` in the middle of the view and the font
    // size and every drop-down in the middle of their ranges, so that a turn either way would show.
    void arrange(QWidget& control)
    {
        TarnwickSettings settings = settingsStore.load();
        settings.chatFontSize = 16;
        settingsStore.save(settings);
        settingsStore.notifyDidChange();
        showAndActivate();
        controller->window()->resize(controller->window()->width(), 300);
        ASSERT_TRUE(QTest::qWaitFor([this] { return controller->window()->height() == 300; }, liveness));
        for (QComboBox* popup : controller->window()->findChildren<QComboBox*>())
            popup->setCurrentIndex(popup->count() / 2);
        settle();
        scrollArea = controller->window()->findChild<QScrollArea*>();
        ASSERT_NE(scrollArea, nullptr);
        const int margin = (scrollArea->viewport()->height() - control.height()) / 2;
        scrollArea->ensureWidgetVisible(&control, 0, margin);
        settle();
        ASSERT_GT(scrollArea->verticalScrollBar()->maximum(), 0);
        didChangeCount = 0;
    }

    // Turns the wheel one notch with the pointer over the middle of `control`, down (X button 5)
    // or up (4).
    static void wheelOver(const QWidget& control, int button)
    {
        const QPoint middle = control.mapToGlobal(control.rect().center());
        ASSERT_EQ(
            test::xdotool(
                QStringLiteral("mousemove %1 %2 sleep 0.05 click %3").arg(middle.x()).arg(middle.y()).arg(button)),
            0);
    }

    test::FakeAccountService accountService;
    QScrollArea* scrollArea = nullptr;
};

TEST_P(SettingsWheel, ScrollsThePageOverAControlWithoutFocus)
{
    auto* control = find<QWidget>(GetParam().objectName);
    ASSERT_NE(control, nullptr);
    arrange(*control);
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    const TarnwickSettings before = settingsStore.load();
    const int value = shownValue(*control);
    const int scrolled = scrollArea->verticalScrollBar()->value();

    // Down, unless the page cannot scroll further down.
    wheelOver(*control, scrolled < scrollArea->verticalScrollBar()->maximum() ? 5 : 4);

    ASSERT_TRUE(QTest::qWaitFor([&] { return scrollArea->verticalScrollBar()->value() != scrolled; }, liveness));
    settle();
    EXPECT_EQ(shownValue(*control), value);
    EXPECT_FALSE(control->hasFocus());
    EXPECT_EQ(settingsStore.load(), before);
    EXPECT_EQ(didChangeCount, 0);
}

TEST_P(SettingsWheel, ChangesTheValueOfTheFocusedControl)
{
    auto* control = find<QWidget>(GetParam().objectName);
    ASSERT_NE(control, nullptr);
    arrange(*control);
    control->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(control->hasFocus());
    const int value = shownValue(*control);
    const int scrolled = scrollArea->verticalScrollBar()->value();

    // Down, unless the drop-down shows its last entry.
    const auto* popup = qobject_cast<const QComboBox*>(control);
    wheelOver(*control, popup && popup->currentIndex() == popup->count() - 1 ? 4 : 5);

    ASSERT_TRUE(QTest::qWaitFor([&] { return shownValue(*control) != value; }, liveness));
    EXPECT_EQ(scrollArea->verticalScrollBar()->value(), scrolled);
}

INSTANTIATE_TEST_SUITE_P(Controls, SettingsWheel, ::testing::ValuesIn(wheelCases), test::CaseName());

} // namespace
} // namespace tarnwick
