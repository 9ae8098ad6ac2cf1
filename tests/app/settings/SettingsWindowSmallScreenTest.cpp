/*
 * Checks that the settings window fits a small screen and that its controls can be brought fully
 * into view. Each case puts the pointer on a named screen, opens the window with extra error rows,
 * then walks the controls by Tab and scrolls to those that Tab did not reach. The screens must
 * already be set up by the platform the tests run on; a test stops at once if its screen is absent
 * or has another size or scale.
 */
#include "SettingsWindowFixture.h"
#include "chat/FakeAccountService.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

struct ScreenCase {
    const char* name;
    QString screenName;
    QSize logicalSize;
    qreal ratio;
};

// Both cases have the same 1366 by 768 physical pixels: 683 x 2 by 384 x 2. At scale 2 only half
// the logical room is left each way.
const ScreenCase screenCases[] = {
    {"Scale1", u"laptop"_s, {1366, 768}, 1},
    {"Scale2", u"laptop-scale-2"_s, {683, 384}, 2},
};

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

class SettingsWindowOnASmallScreen : public ::testing::TestWithParam<ScreenCase>, public test::SettingsWindowFixture {
protected:
    SettingsWindowOnASmallScreen()
    {
        makeController(accountService, [] { return AppConfig(); });
    }

    test::FakeAccountService accountService;
};

TEST_P(SettingsWindowOnASmallScreen, FitsTheScreenAndScrollsEveryControlIntoView)
{
    QScreen* screen = screenNamed(GetParam().screenName);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->geometry().size(), GetParam().logicalSize);
    ASSERT_EQ(screen->devicePixelRatio(), GetParam().ratio);
    // The offscreen platform keeps a pointer per screen and answers QCursor::pos() from the primary's.
    QCursor::setPos(QGuiApplication::primaryScreen(), screen->geometry().center());
    // Error rows make the contents taller still.
    controller->setScreenshotShortcutRegistrationError(u"Shortcut unavailable."_s);
    controller->setOverlayShortcutRegistrationError(u"Shortcut unavailable."_s);
    controller->showWindow();
    QWidget* window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    EXPECT_TRUE(screen->availableGeometry().contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width()
        << "x" << window->frameGeometry().height();
    ::test::saveWidgetPicture(*window);

    auto* scrollArea = window->findChild<QScrollArea*>();
    ASSERT_NE(scrollArea, nullptr);
    const QRect viewport = scrollArea->viewport()->rect();
    QList<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // QScrollBar derives from QAbstractSlider, so it has to be left out by hand.
        const bool isControl = qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child)
            || (qobject_cast<QAbstractSlider*>(child) && !qobject_cast<QScrollBar*>(child))
            || qobject_cast<QPlainTextEdit*>(child);
        // isVisibleTo() also holds for controls that are merely scrolled out of view; those hidden
        // on purpose are dropped.
        if (isControl && child->isVisibleTo(window))
            controls.append(child);
    }
    // Guards against a short list, with which the checks below would pass without testing much.
    ASSERT_GE(controls.size(), 12);
    const auto expectWhollyShown = [&](const QWidget* control) {
        const QRect shown(control->mapTo(scrollArea->viewport(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(viewport.contains(shown)) << control->objectName().toStdString() << " at " << shown.x() << ","
                                              << shown.y() << " " << shown.width() << "x" << shown.height();
    };
    // Tab brings each control that takes the focus into view, the whole of it; the others (a disabled
    // button) are scrolled to.
    QList<QWidget*> tabbed;
    // Twice as many presses as controls leave room for tab stops that are not in the list. A
    // control is judged the first time it gets the focus, before the next press can scroll it
    // away.
    for (qsizetype press = 0; press < 2 * controls.size(); ++press) {
        // Until something has the focus, the key goes to the window itself.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Tab);
        QWidget* focused = window->focusWidget();
        if (controls.contains(focused) && !tabbed.contains(focused)) {
            tabbed.append(focused);
            expectWhollyShown(focused);
        }
    }
    // The editor must be reached by Tab, not merely by the scrolling below.
    EXPECT_TRUE(tabbed.contains(window->findChild<QPlainTextEdit*>(u"customInstructionsView"_s)));
    for (QWidget* control : controls) {
        if (tabbed.contains(control))
            continue;
        scrollArea->ensureWidgetVisible(control, 0, 0);
        expectWhollyShown(control);
    }
    scrollArea->verticalScrollBar()->setValue(scrollArea->verticalScrollBar()->maximum());
    ::test::saveWidgetPicture(*window, u"scrolled-to-the-end"_s);
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsWindowOnASmallScreen, ::testing::ValuesIn(screenCases), test::CaseName());

} // namespace
} // namespace tarnwick
