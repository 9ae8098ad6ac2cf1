/*
 * Runs the welcome guide: it owns the panel, keeps the current page and the set of lit keys, and
 * draws by replacing the whole page in `render()`. Key events, shortcut feedback and a poll of the
 * keyboard all lead to `setPressedKeyTokens()`, which draws again only when the lit keys change.
 * The poll makes up for releases that never reach the window, and runs only while a key is lit on
 * a visible shortcuts page. Changed settings and a return to the application also draw afresh.
 * Moving to the permissions page fades the old page out and the new one in.
 */
#include "app/welcome/WelcomeGuideWindowController.h"

#include "app/settings/WindowPlacement.h"
#include "app/welcome/ScreenCaptureStatus.h"
#include "app/welcome/WelcomeGuideLayout.h"
#include "app/welcome/WelcomeGuidePages.h"
#include "app/welcome/WelcomeGuidePanel.h"
#include "app/welcome/WelcomeGuideViews.h"
#include "model/CarbonKeyCodes.h"
#include "model/ModifierKeys.h"
#include "model/TarnwickSettingsStore.h"
#include "platform/permission/ScreenRecordingPermissionProviding.h"
#include "support/RunCallback.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCursor>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>

#include <optional>

namespace tarnwick {
namespace {

using namespace WelcomeGuideLayout;

constexpr Qt::KeyboardModifiers trackedModifiers
    = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;
constexpr int fadeMilliseconds = 180;

// The guide's reading of a key event. A modifier key changes the modifiers, which are read from the
// keyboard (the event's own flags on X11 are those from before the key). An auto-repeated release
// comes just before the repeated press: the key is still down.
std::optional<WelcomeGuideKeyInput> keyInput(
    const QKeyEvent& event, const std::function<Qt::KeyboardModifiers()>& keyboardModifiers)
{
    // The panel passes on both the ShortcutOverride and the KeyPress of a key, and both count as a
    // press.
    const bool isPress = event.type() == QEvent::KeyPress || event.type() == QEvent::ShortcutOverride;
    if (!isPress && event.type() != QEvent::KeyRelease)
        return std::nullopt;
    const quint32 xKeycode = event.nativeScanCode();
    if (isModifierOrLockKey(event.key()))
        return WelcomeGuideKeyInput {
            // The mask drops flags such as the keypad's, so that they do not pass for a change of
            // the modifiers.
            WelcomeGuideKeyInput::Type::modifiersChanged, xKeycode, keyboardModifiers() & trackedModifiers};
    const bool isDown = isPress || event.isAutoRepeat();
    return WelcomeGuideKeyInput {isDown ? WelcomeGuideKeyInput::Type::keyDown : WelcomeGuideKeyInput::Type::keyUp,
        xKeycode, event.modifiers() & trackedModifiers};
}

// The modifiers that are down when the shortcut fires.
Qt::KeyboardModifiers modifiersOf(const TarnwickHotKey& hotKey)
{
    Qt::KeyboardModifiers modifiers;
    for (const WelcomeGuideModifierDescriptor& descriptor : welcomeGuideModifierDescriptors()) {
        // The settings hold modifiers as Carbon flags; the descriptor table translates each one
        // that is set into its Qt counterpart.
        if (hotKey.modifierFlags & descriptor.carbonModifier)
            modifiers |= descriptor.eventModifierFlag;
    }
    return modifiers;
}

QEasingCurve easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A spline curve has to end at (1, 1). These control points are symmetrical, so the fade
    // starts and ends gently and is half done at half time.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

// Nests the content stack in the root view and the root view in the panel, so the panel owns both.
// The last step draws the first page, which also gives the panel its size before it is ever shown.
WelcomeGuideWindowController::WelcomeGuideWindowController(TarnwickSettingsStore& settingsStore,
    std::unique_ptr<ScreenRecordingPermissionProviding> screenRecordingPermissionProvider, Options options)
    : m_settingsStore(settingsStore),
      m_screenRecordingPermissionProvider(std::move(screenRecordingPermissionProvider)),
      m_options(std::move(options)),
      m_panel(new WelcomeGuidePanel),
      m_rootView(new WelcomeGuideRootView(m_panel.get())),
      m_contentStack(new QWidget(m_rootView))
{
    Q_ASSERT(m_screenRecordingPermissionProvider);
    m_panel->setObjectName(QStringLiteral("welcomeGuideWindow"));
    m_rootView->setObjectName(QStringLiteral("rootView"));
    m_contentStack->setObjectName(QStringLiteral("contentStack"));
    auto* panelLayout = new QVBoxLayout(m_panel.get());
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_rootView);
    auto* rootLayout = new QVBoxLayout(m_rootView);
    // The side insets are what `render()` adds to the card width: 312 + 2 * 44 gives the usual
    // 400.
    rootLayout->setContentsMargins(horizontalInset, topInset, horizontalInset, bottomInset);
    rootLayout->addWidget(m_contentStack);
    auto* contentLayout = new QVBoxLayout(m_contentStack);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    // The panel's callbacks may outlive the controller by a turn of the event loop.
    const QPointer<WelcomeGuideWindowController> guard(this);
    m_panel->onEscape = [guard] {
        if (guard)
            guard->close();
    };
    m_panel->onKeyEvent = [guard](const QKeyEvent& event) { return guard && guard->handleShortcutKeyEvent(event); };
    m_panel->onClose = [guard] {
        // `m_onClose` is looked up when the window closes, so a callback set or replaced after
        // construction still takes effect.
        if (const WelcomeGuideWindowController* const controller = guard)
            runCallback(controller->m_onClose);
    };
    connect(m_rootView->closeButton(), &QAbstractButton::clicked, this, &WelcomeGuideWindowController::close);

    m_modifierPoll.setInterval(modifierPollInterval);
    connect(&m_modifierPoll, &QTimer::timeout, this, &WelcomeGuideWindowController::pollModifiers);
    installObservers();
    render();
}

// The callbacks are cleared before the panel is hidden, so that nothing it still does can reach a
// controller that is half destroyed.
WelcomeGuideWindowController::~WelcomeGuideWindowController()
{
    stopFade();
    m_panel->onKeyEvent = nullptr;
    m_panel->onEscape = nullptr;
    m_panel->onClose = nullptr;
    m_panel->hide();
}

QWidget* WelcomeGuideWindowController::window() const
{
    return m_panel.get();
}

// Qt still calls a minimised window visible; here it counts as hidden, so the poll does not run
// for it and `showWindow()` places it anew.
bool WelcomeGuideWindowController::isWindowVisible() const
{
    return m_panel->isVisible() && !m_panel->isMinimized();
}

void WelcomeGuideWindowController::setOnClose(std::function<void()> onClose)
{
    m_onClose = std::move(onClose);
}

void raiseAndActivate(QWidget& window)
{
    // The window is shown first because only a shown window can be activated; the window system
    // may still refuse.
    window.show();
    window.raise();
    window.activateWindow();
}

// Loads the settings on each call and keeps no copy, so key handling and drawing work from the
// shortcuts as they are now.
WelcomeGuideShortcuts WelcomeGuideWindowController::shortcuts() const
{
    const TarnwickSettings settings = m_settingsStore.load();
    if (!m_options.shortcutNotice)
        return {settings.captureHotKey, settings.overlayHotKey};
    return {settings.captureHotKey, settings.overlayHotKey, m_options.shortcutNotice(TarnwickHotKeyPurpose::capture),
        m_options.shortcutNotice(TarnwickHotKeyPurpose::overlay)};
}

void WelcomeGuideWindowController::installObservers()
{
    connect(
        &m_settingsStore, &TarnwickSettingsStore::didChange, this,
        [this] {
            // The lit tokens belong to the old shortcuts, so they go before the page is drawn with
            // the new ones. The connection is queued, so this runs after the code that changed the
            // settings has returned.
            m_pressedKeyTokens.clear();
            render();
            updateModifierPolling();
        },
        Qt::QueuedConnection);
    // Back from another application (where capture may have been made possible): draw afresh.
    connect(
        qApp, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                render();
        },
        Qt::QueuedConnection);
}

// Only the state changes here: the page on screen stays until the next `render()`, which
// `showWindow()` brings about.
void WelcomeGuideWindowController::resetToFirstPage()
{
    m_currentPage = Page::shortcuts;
    m_pressedKeyTokens.clear();
}

void WelcomeGuideWindowController::showWindow()
{
    // A fade cut short would leave the content half transparent or still on the old page; stopping
    // it and drawing at once settles both.
    stopFade();
    render();
    // A guide already on screen keeps its place. Otherwise it is centred on the screen with the
    // pointer, or on the primary screen when the pointer is on none. This comes after `render()`
    // because drawing can change the width being centred.
    if (!isWindowVisible()) {
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            m_panel->move(centredWindowPosition(m_panel->frameGeometry(), screen->availableGeometry()));
    }
    m_options.bringToFront(*m_panel);
    m_panel->setFocus(Qt::ActiveWindowFocusReason);
    // The window has only now become visible, which is one of the conditions for the poll.
    updateModifierPolling();
}

void WelcomeGuideWindowController::close()
{
    m_panel->close();
    // The poll depends on the window being visible, so it is settled after the close.
    updateModifierPolling();
}

// Lights a whole shortcut at once when it fires, since its key events may have gone to a global
// grab instead of this window.
void WelcomeGuideWindowController::showShortcutFeedback(TarnwickHotKeyPurpose purpose)
{
    if (m_currentPage != Page::shortcuts)
        return;
    const WelcomeGuideShortcuts current = shortcuts();
    const TarnwickHotKey& hotKey = purpose == TarnwickHotKeyPurpose::capture ? current.capture : current.overlay;
    // The shortcut's modifiers were down when it fired; the poll notices when they go up.
    m_lastModifiers = modifiersOf(hotKey);
    setPressedKeyTokens(welcomeGuideKeycapTokens(hotKey));
}

// On the permissions page every key is declined, which leaves Escape and Return to the panel.
bool WelcomeGuideWindowController::handleShortcutKeyEvent(const QKeyEvent& event)
{
    if (m_currentPage != Page::shortcuts)
        return false;
    const std::optional<WelcomeGuideKeyInput> input = keyInput(event, m_options.keyboardModifiers);
    if (!input)
        return false;
    // Noted so that the poll reacts only to changes that no event reported.
    m_lastModifiers = input->modifiers;
    const WelcomeGuideKeyOutcome outcome = applyWelcomeGuideKeyInput(m_pressedKeyTokens, *input, shortcuts());
    setPressedKeyTokens(outcome.pressed);
    return outcome.consumed;
}

// Tokens without a keycap on the page are dropped before the comparison, so pressing an unrelated
// key does not rebuild the page.
void WelcomeGuideWindowController::setPressedKeyTokens(const WelcomeGuideKeyTokens& tokens)
{
    const WelcomeGuideKeyTokens displayed = displayedKeyTokens(shortcuts());
    WelcomeGuideKeyTokens filtered;
    std::ranges::copy_if(tokens, std::inserter(filtered, filtered.end()),
        [&](const WelcomeGuideKeyToken& token) { return displayed.contains(token); });
    if (filtered != m_pressedKeyTokens) {
        m_pressedKeyTokens = std::move(filtered);
        render();
    }
    // Needed even when the set is unchanged, because the visibility of the window may have changed
    // since.
    updateModifierPolling();
}

void WelcomeGuideWindowController::updateModifierPolling()
{
    const bool wanted = !m_pressedKeyTokens.empty() && m_currentPage == Page::shortcuts && isWindowVisible();
    // Starting a running timer would begin its interval again, and a quick run of key events could
    // keep putting the poll off.
    if (wanted && !m_modifierPoll.isActive())
        m_modifierPoll.start();
    else if (!wanted)
        m_modifierPoll.stop();
}

// Finds releases the window was not told of and feeds them through the same rules as real key
// events. If Control was down when a shortcut fired and is let go unseen, the keyboard reads no
// modifiers while `m_lastModifiers` still holds Control, and the difference is passed on as a
// change.
void WelcomeGuideWindowController::pollModifiers()
{
    const WelcomeGuideShortcuts current = shortcuts();
    const Qt::KeyboardModifiers modifiers = m_options.keyboardModifiers() & trackedModifiers;
    // Changes collect in a copy: the loop below walks the member itself, and one call at the end
    // draws at most once.
    WelcomeGuideKeyTokens tokens = m_pressedKeyTokens;
    if (modifiers != m_lastModifiers) {
        // A change of the modifiers that no key event told of.
        m_lastModifiers = modifiers;
        const WelcomeGuideKeyInput input {WelcomeGuideKeyInput::Type::modifiersChanged, 0, modifiers};
        tokens = applyWelcomeGuideKeyInput(tokens, input, current).pressed;
    }
    // A lit key that is up again: its release, too, went to the grab.
    for (const WelcomeGuideKeyToken& token : m_pressedKeyTokens) {
        // Only a token for a key code can be looked up as a physical key; the others are left to
        // the modifier check above.
        const std::optional<quint32> xKeycode
            = token.kind == WelcomeGuideKeyToken::Kind::keyCode ? xKeycodeForCarbonKeyCode(token.value) : std::nullopt;
        if (xKeycode && m_options.isKeyDown(*xKeycode) == false) {
            const WelcomeGuideKeyInput input {WelcomeGuideKeyInput::Type::keyUp, *xKeycode, modifiers};
            tokens = applyWelcomeGuideKeyInput(tokens, input, current).pressed;
        }
    }
    setPressedKeyTokens(tokens);
}

// Replaces the page with one built from the current settings, lit keys and permission. The panel's
// width is settled first: cards 340 wide need 340 + 88 = 428, so a visible guide of 400 moves 14
// to the left to keep its centre.
void WelcomeGuideWindowController::render()
{
    const WelcomeGuideShortcuts current = shortcuts();
    const int cardWidth = welcomeGuideCardWidth(current);
    const int windowWidth = std::max(windowSize.width(), cardWidth + 2 * horizontalInset);
    if (windowWidth != m_panel->width()) {
        // An open guide that grows stays centred where it is.
        const int shift = (windowWidth - m_panel->width()) / 2;
        m_panel->setFixedSize(windowWidth, windowSize.height());
        if (isWindowVisible())
            m_panel->move(m_panel->pos() - QPoint(shift, 0));
    }

    // The old page is hidden and taken out of the layout at once so that it takes no room beside
    // the new one, but is deleted only later.
    if (m_page) {
        // The page may hold the widget whose event is being delivered right now.
        m_page->hide();
        m_contentStack->layout()->removeWidget(m_page);
        m_page->deleteLater();
    }
    const QPointer<WelcomeGuideWindowController> guard(this);
    // Wraps a member function for a page's button, so that a click arriving after the controller
    // is gone does nothing.
    const auto act = [guard](void (WelcomeGuideWindowController::*action)()) {
        return [guard, action] {
            if (guard)
                (guard.data()->*action)();
        };
    };
    WelcomeGuidePage page {};
    if (m_currentPage == Page::shortcuts) {
        page = makeShortcutsPage(
            current, m_pressedKeyTokens, cardWidth, act(&WelcomeGuideWindowController::continuePressed));
    } else {
        // Asked again for each drawing, so a permission granted in the meantime shows up without a
        // notification.
        const bool granted = m_screenRecordingPermissionProvider->hasPermission();
        page = makePermissionsPage({granted, screenCaptureStatusText(granted, m_options.platformName),
                                       m_screenRecordingPermissionProvider->hasSystemSettings()},
            cardWidth, act(&WelcomeGuideWindowController::close),
            act(&WelcomeGuideWindowController::grantScreenRecordingPressed));
    }
    m_contentStack->layout()->addWidget(page.page);
    // Shown now, not on the next turn of the event loop, so no frame goes by without a page.
    page.page->show();
    m_page = page.page;
    // Return must press the button of the new page; the old one is about to be deleted.
    m_panel->setDefaultButton(page.primaryButton);
}

// Changes the page in two halves of 180 milliseconds: the old page fades out, `render()` swaps it
// while it is invisible, and the new one fades in. The caller sets the new page before calling.
void WelcomeGuideWindowController::animateRender()
{
    if (m_fade && m_fade->state() == QAbstractAnimation::Running) {
        // Fading out: the page drawn halfway is the current one. Fading in: draw it now.
        if (m_fade->endValue().toReal() > 0)
            render();
        return;
    }
    // The content stack owns the effect, and both halves animate the same one, so it has to stay
    // in place until the second half ends.
    auto* effect = new QGraphicsOpacityEffect(m_contentStack);
    m_contentStack->setGraphicsEffect(effect);
    const auto fade = [this, effect](qreal from, qreal to) {
        auto* animation = new QPropertyAnimation(effect, "opacity", this);
        animation->setDuration(fadeMilliseconds);
        animation->setEasingCurve(easeInEaseOut());
        animation->setStartValue(from);
        animation->setEndValue(to);
        m_fade = animation;
        return animation;
    };
    QPropertyAnimation* fadeOut = fade(1, 0);
    connect(fadeOut, &QAbstractAnimation::finished, this, [this, fade] {
        render();
        QPropertyAnimation* fadeIn = fade(0, 1);
        // Removing the effect deletes it and lets the content be painted directly again.
        connect(fadeIn, &QAbstractAnimation::finished, this, [this] { m_contentStack->setGraphicsEffect(nullptr); });
        fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    });
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
}

void WelcomeGuideWindowController::stopFade()
{
    // Stopping emits no finished(): the halfway render and the clean-up do not run.
    if (m_fade)
        m_fade->stop();
    m_fade = nullptr;
    // Brings the content back to full opacity wherever the fade had got to.
    m_contentStack->setGraphicsEffect(nullptr);
}

// The page changes before the fade begins, so keys stop lighting keycaps while the old page is
// still fading out. A second press of Continue in that time is harmless: `animateRender()` sees
// the running fade and returns.
void WelcomeGuideWindowController::continuePressed()
{
    m_currentPage = Page::permissions;
    m_pressedKeyTokens.clear();
    updateModifierPolling();
    animateRender();
}

void WelcomeGuideWindowController::grantScreenRecordingPressed()
{
    // Nothing to show when no settings could be opened: the page only draws afresh.
    m_screenRecordingPermissionProvider->openSystemSettings();
    // This replaces the page whose button is being clicked, which is why `render()` puts off
    // deleting it. When the user comes back from the settings, the change of application state
    // draws the page once more.
    render();
}

} // namespace tarnwick
