/*
 * Grabs key combinations on the X root window, once for each lock state, and turns their press
 * events into queued handler calls. grab() stores what the server accepted in m_grabs, the event
 * filter matches events against those entries and tracks whether the key is down, and deliver()
 * looks the owner up again when the queued call runs. ungrab() only queues requests, so its
 * callers flush the connection. Without a connection no filter is installed and m_grabs stays
 * empty.
 */
#include "platform/hotkeys/X11KeyGrabRegistry.h"

#include "model/CarbonKeyCodes.h"
#include "platform/hotkeys/X11ModifierMasks.h"
#include "platform/x11/X11Connection.h"
#include "support/RunCallback.h"

#include <QCoreApplication>

namespace tarnwick {
namespace {

// X keycodes lie 8 above the evdev scancodes: scancode 30 is keycode 38.
constexpr quint32 evdevToX11Keycode = 8;
// The low eight bits of an event's state are the modifiers; pointer buttons sit above them and
// must not affect the match.
constexpr quint16 modifierBits = 0xff;
constexpr uint8_t badAccess = 10;
constexpr uint8_t eventTypeMask = 0x7f;

// `modifiers` with every subset of the lock bits, each once (Num Lock may have no bit of its own).
QList<quint16> lockVariants(quint16 modifiers, quint16 locks)
{
    QList<quint16> variants;
    // Subtracting one and masking steps to the next smaller subset. Locks of 0x12 give 0x12, 0x10,
    // 0x02 and 0, and prepending leaves them ascending. The loop must stop at 0, because the next
    // step would wrap round to the full set.
    for (quint16 subset = locks;; subset = static_cast<quint16>((subset - 1) & locks)) {
        variants.prepend(static_cast<quint16>(modifiers | subset));
        if (subset == 0)
            break;
    }
    return variants;
}

} // namespace

X11KeyGrabRegistry::X11KeyGrabRegistry() : m_connection(qtX11Connection())
{
    if (!m_connection)
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyGrabRegistry::~X11KeyGrabRegistry()
{
    if (!m_connection)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const Grab& grab : std::as_const(m_grabs))
        ungrab(grab);
    xcb_flush(m_connection);
}

std::optional<X11KeyCombination> X11KeyGrabRegistry::combination(const TarnwickHotKey& hotKey) const
{
    if (!m_connection)
        return std::nullopt;
    const std::optional<quint32> scancode = evdevScancodeForCarbonKeyCode(hotKey.keyCode);
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // The range is checked on the wide sum, before the cast to the 8-bit keycode could wrap it to
    // a different key.
    if (!scancode || *scancode + evdevToX11Keycode < setup->min_keycode
        || *scancode + evdevToX11Keycode > setup->max_keycode)
        return std::nullopt;

    const X11ModifierMasks masks = readModifierMasks(m_connection);
    quint16 modifiers = 0;
    if (hotKey.modifierFlags & TarnwickHotKey::commandModifier)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (hotKey.modifierFlags & TarnwickHotKey::shiftModifier)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (hotKey.modifierFlags & TarnwickHotKey::optionModifier)
        modifiers |= masks.alt;
    if (hotKey.modifierFlags & TarnwickHotKey::controlModifier)
        modifiers |= masks.super;
    return X11KeyCombination {static_cast<xcb_keycode_t>(*scancode + evdevToX11Keycode), modifiers};
}

X11KeyGrabRegistry::GrabResult X11KeyGrabRegistry::grab(
    quint32 owner, X11KeyCombination combination, std::function<void()> onPressed)
{
    if (!m_connection) {
        m_grabs.remove(owner);
        return GrabResult::noDisplay;
    }
    // The Num Lock bit is read anew on each call, so a changed modifier map alters the variants
    // and leads to a new grab even for the same combination.
    const auto locks = static_cast<quint16>(XCB_MOD_MASK_LOCK | readModifierMasks(m_connection).numLock);
    const QList<quint16> variants = lockVariants(combination.modifiers, locks);
    if (auto held = m_grabs.find(owner);
        held != m_grabs.end() && held->combination == combination && held->variants == variants) {
        // Only the handler is exchanged. keyDown and releaseTime stay, so a key held down during
        // the call does not count as newly pressed.
        held->onPressed = std::move(onPressed);
        return GrabResult::kept;
    }
    // Releasing before the search means the loop meets other owners only, and that a failure
    // further down leaves this owner without a grab.
    release(owner);
    for (auto other = m_grabs.cbegin(); other != m_grabs.cend(); ++other) {
        if (other->combination == combination)
            return GrabResult::heldByAnotherOwner;
    }

    // All requests are sent before the first check waits for an answer, so the variants share most
    // of the waiting.
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 variant : variants) {
        cookies.append(xcb_grab_key_checked(
            m_connection, 0, m_root, variant, combination.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    Grab grab {combination, {}, locks, std::move(onPressed)};
    bool takenElsewhere = false;
    bool refused = false;
    for (qsizetype index = 0; index < cookies.size(); ++index) {
        const auto error = ownedReply(xcb_request_check(m_connection, cookies[index]));
        if (!error) {
            grab.variants.append(variants[index]);
            continue;
        }
        (error->error_code == badAccess ? takenElsewhere : refused) = true;
    }
    // The grab is all or nothing. If three of four variants were accepted, those three are given
    // back, as the shortcut would otherwise work in some lock states only. A combination taken by
    // another client outranks other errors in the result.
    if (takenElsewhere || refused) {
        ungrab(grab);
        xcb_flush(m_connection);
        return takenElsewhere ? GrabResult::heldByAnotherClient : GrabResult::refused;
    }
    m_grabs.insert(owner, std::move(grab));
    return GrabResult::grabbed;
}

void X11KeyGrabRegistry::release(quint32 owner)
{
    const auto held = m_grabs.find(owner);
    if (held == m_grabs.end())
        return;
    ungrab(*held);
    m_grabs.erase(held);
    xcb_flush(m_connection);
}

void X11KeyGrabRegistry::ungrab(const Grab& grab)
{
    for (const quint16 variant : grab.variants)
        xcb_ungrab_key(m_connection, grab.combination.keycode, m_root, variant);
}

bool X11KeyGrabRegistry::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_grabs.isEmpty())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & eventTypeMask) {
    case XCB_KEY_PRESS:
        handlePress(*reinterpret_cast<const xcb_key_press_event_t*>(event));
        break;
    case XCB_KEY_RELEASE:
        handleRelease(*reinterpret_cast<const xcb_key_release_event_t*>(event));
        break;
    default:
        break;
    }
    // Qt goes on with the event and records its time, which window managers ask of an
    // application that brings a window to the front.
    return false;
}

void X11KeyGrabRegistry::handlePress(const xcb_key_press_event_t& event)
{
    // The grabs are made on the root window, so their presses are reported there; other key
    // presses belong to ordinary windows.
    if (event.event != m_root)
        return;
    for (auto grab = m_grabs.begin(); grab != m_grabs.end(); ++grab) {
        // With locks of 0x12, Control pressed while Num Lock is on arrives as 0x14 and is reduced
        // to 0x04, the mask stored in the combination.
        const quint16 modifiers = event.state & modifierBits & ~grab->lockModifiers;
        if (grab->combination.keycode != event.detail || grab->combination.modifiers != modifiers)
            continue;
        // A held key repeats as further presses, or as a release and a press at the same time.
        const bool repeated = grab->keyDown || grab->releaseTime == event.time;
        grab->keyDown = true;
        if (!repeated) {
            // The queued call carries the owner's number, not the iterator, because m_grabs may
            // change before it runs. With the registry as context object, the call is dropped if
            // the registry is destroyed first.
            const quint32 owner = grab.key();
            QMetaObject::invokeMethod(
                this, [this, owner] { deliver(owner); }, Qt::QueuedConnection);
        }
        return;
    }
}

void X11KeyGrabRegistry::handleRelease(const xcb_key_release_event_t& event)
{
    // While a grab is active the release may go to another window of this client (a popup).
    for (Grab& grab : m_grabs) {
        // The keycode alone decides, since the modifiers may have been let go before the key.
        if (grab.combination.keycode == event.detail) {
            grab.keyDown = false;
            grab.releaseTime = event.time;
        }
    }
}

void X11KeyGrabRegistry::deliver(quint32 owner)
{
    // A grab released between the press and this call has no entry left, so its handler is not
    // run.
    const auto grab = m_grabs.constFind(owner);
    if (grab == m_grabs.cend())
        return;
    // The handler may grab again and so replace the entry it lives in.
    runCallback(grab->onPressed);
}

} // namespace tarnwick
