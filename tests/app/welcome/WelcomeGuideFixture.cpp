/*
 * Drives a welcome guide in tests: it builds one over a fake permission and a faked keyboard,
 * reads which page and keycaps are on screen, and sends it key events. makeGuide() sets the
 * non-owning `guide` and `permission`, which the other methods use, so a guide must be made before
 * they are called. A key press first changes `heldModifiers`, which the guide reads through a
 * callback, and then goes as Qt events to the focused widget.
 */
#include "WelcomeGuideFixture.h"

#include "app/welcome/WelcomeGuideViews.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QTest>

namespace tarnwick::test {
namespace {

// Upper bound in milliseconds; a wait returns as soon as its condition holds.
constexpr int liveness = 10000;

std::optional<Qt::KeyboardModifier> modifierOfKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return std::nullopt;
    }
}

// The text a key types, as X11 gives it for the keys the tests press.
QString typedText(Qt::Key key)
{
    // Qt's codes in this range equal ASCII, so the cast below is valid: Key_A is 0x41, 'A', and
    // comes out as "a". Control, Shift and the like lie far above it and type nothing.
    if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde)
        return {};
    return QString(QChar(key)).toLower();
}

} // namespace

bool FakeScreenRecordingPermission::hasPermission() const
{
    ++permissionChecks;
    return granted;
}

bool FakeScreenRecordingPermission::openSystemSettings()
{
    ++openRequests;
    // The grant doesn't depend on the answer: with `opens` false and `grantWhenOpened` true this
    // returns false, yet the next hasPermission() returns true.
    if (grantWhenOpened)
        granted = true;
    return opens;
}

// The path comes from `folder`, so `folder` must stay declared before `settingsStore` in the
// class.
WelcomeGuideFixture::WelcomeGuideFixture() : settingsStore(folder.filePath(QStringLiteral("Tarnwick.conf")))
{
}

WelcomeGuideFixture::~WelcomeGuideFixture()
{
    // The guide's callbacks capture this fixture, so the guide and its deferred deletions must be
    // finished while the members still exist.
    controller.reset();
    settle();
}

std::unique_ptr<WelcomeGuideWindowController> WelcomeGuideFixture::makeGuide(
    TarnwickSettingsStore& store, const QString& platformName, std::function<Qt::KeyboardModifiers()> keyboardModifiers)
{
    auto fake = std::make_unique<FakeScreenRecordingPermission>();
    // Taken before the move below gives the fake to the guide; it is valid only as long as that
    // guide lives.
    permission = fake.get();
    WelcomeGuideOptions options;
    // With the keyboard faked, so are its keys; with the real one, the server tells.
    if (!keyboardModifiers)
        options.isKeyDown
            = [this](quint32 xKeycode) { return std::optional<bool>(!releasedKeycodes.contains(xKeycode)); };
    // Moves the argument away, so the check for an empty function has to come first. The fallback
    // reads `heldModifiers` on each call and so sees later changes.
    options.keyboardModifiers = keyboardModifiers ? std::move(keyboardModifiers) : [this] { return heldModifiers; };
    options.platformName = platformName;
    options.shortcutNotice = shortcutNotice;
    auto made = std::make_unique<WelcomeGuideWindowController>(store, std::move(fake), std::move(options));
    guide = made.get();
    return made;
}

void WelcomeGuideFixture::makeController(
    const QString& platformName, std::function<Qt::KeyboardModifiers()> keyboardModifiers)
{
    controller = makeGuide(settingsStore, platformName, std::move(keyboardModifiers));
    controller->setOnClose([this] { ++closeCount; });
}

void WelcomeGuideFixture::openGuide()
{
    guide->resetToFirstPage();
    guide->showWindow();
    // Key events go to the focus widget, which needs an active window. A failure here leaves only
    // this method, not the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(guide->window()));
}

QWidget* WelcomeGuideFixture::currentPageWidget() const
{
    // Pages replaced a moment ago wait hidden for their deletion; the layout holds only the current.
    const auto* stack = guide->window()->findChild<QWidget*>(QStringLiteral("contentStack"));
    return stack->layout()->itemAt(0)->widget();
}

QString WelcomeGuideFixture::currentPage() const
{
    return currentPageWidget()->objectName();
}

QStringList WelcomeGuideFixture::keycapTitles(const char* row) const
{
    QStringList titles;
    for (const WelcomeKeycapView* keycap : find<QWidget>(row)->findChildren<WelcomeKeycapView*>())
        titles.append(keycap->title());
    return titles;
}

QStringList WelcomeGuideFixture::litKeycaps(const char* row) const
{
    // Keeps the order of keycapTitles(), so the result doesn't depend on the order in which keys
    // were pressed.
    QStringList titles;
    for (const WelcomeKeycapView* keycap : find<QWidget>(row)->findChildren<WelcomeKeycapView*>()) {
        if (keycap->isHighlighted())
            titles.append(keycap->title());
    }
    return titles;
}

void WelcomeGuideFixture::turnToPermissionsPage()
{
    find<QAbstractButton>("primaryButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentPage() == QStringLiteral("permissionsPage"); }, liveness));
    // The fade ends with the page fully drawn and no effect left on it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !guide->window()->findChild<QWidget*>(QStringLiteral("contentStack"))->graphicsEffect(); },
        liveness));
}

bool WelcomeGuideFixture::press(Qt::Key key, quint32 xKeycode, bool autoRepeat)
{
    // With Ctrl held, pressing Shift sends events that carry Ctrl alone while `heldModifiers` is
    // already Ctrl and Shift.
    const Qt::KeyboardModifiers before = holdModifierOf(key, true);
    // Qt first asks, with an ignored event, whether the key may go past the shortcuts.
    const bool overrideAccepted = sendKey(QEvent::ShortcutOverride, key, before, xKeycode, autoRepeat);
    // The press is sent first in this expression so that it is delivered even if the override was
    // not accepted.
    return sendKey(QEvent::KeyPress, key, before, xKeycode, autoRepeat) && overrideAccepted;
}

bool WelcomeGuideFixture::release(Qt::Key key, quint32 xKeycode, bool autoRepeat)
{
    const Qt::KeyboardModifiers before = holdModifierOf(key, false);
    return sendKey(QEvent::KeyRelease, key, before, xKeycode, autoRepeat);
}

Qt::KeyboardModifiers WelcomeGuideFixture::holdModifierOf(Qt::Key key, bool held)
{
    // X reports the modifiers from before the key; the keyboard holds the new state at once.
    const Qt::KeyboardModifiers before = heldModifiers;
    // One flag covers the left and the right key, so releasing either clears it.
    if (const auto modifier = modifierOfKey(key))
        heldModifiers.setFlag(*modifier, held);
    return before;
}

bool WelcomeGuideFixture::sendKey(
    QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 xKeycode, bool autoRepeat)
{
    QWidget* target = QApplication::focusWidget();
    EXPECT_NE(target, nullptr) << "no widget has the keyboard focus";
    if (!target)
        return false;
    QKeyEvent event(type, key, modifiers, xKeycode, 0, 0, typedText(key), autoRepeat);
    // A new event starts out accepted; ignoring it first means that acceptance can only come from
    // a handler.
    if (type == QEvent::ShortcutOverride)
        event.ignore();
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

void WelcomeGuideFixture::saveSettings(const std::function<void(TarnwickSettings&)>& change)
{
    TarnwickSettings settings = settingsStore.load();
    change(settings);
    settingsStore.save(settings);
    // Told after the save, so that a listener that loads the settings again finds the new ones.
    settingsStore.notifyDidChange();
    settle();
}

void WelcomeGuideFixture::settle()
{
    // Queued work runs first because it may schedule deletions; processEvents() alone can leave
    // those pending, hence the explicit second call.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace tarnwick::test
