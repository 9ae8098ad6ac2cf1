#pragma once

#include "model/TarnwickHotKey.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QObject>

#include <xcb/xcb.h>

#include <functional>
#include <optional>

namespace tarnwick {

// A key on the X server and the modifiers that must be down with it, lock modifiers left out.
struct X11KeyCombination {
    xcb_keycode_t keycode = 0;
    quint16 modifiers = 0;

    friend bool operator==(const X11KeyCombination&, const X11KeyCombination&) = default;
};

// Owns every global key grab of the process on Qt's own X connection. The server neither counts
// the grabs of one client nor refuses a client its own combination twice, so the registry refuses
// a combination that another owner holds. A press reaches its owner's handler on a later turn of
// the event loop; auto-repeated presses are ignored until the key is released.
class X11KeyGrabRegistry final : public QObject, public QAbstractNativeEventFilter {
public:
    enum class GrabResult {
        grabbed,
        kept, // the owner held this combination already and keeps it
        heldByAnotherClient,
        heldByAnotherOwner,
        refused, // the server refused it for another reason
        noDisplay,
    };

    // Without an X connection (the application runs on another platform) every grab answers
    // noDisplay. Must not outlive the application object.
    X11KeyGrabRegistry();
    ~X11KeyGrabRegistry() override;
    X11KeyGrabRegistry(const X11KeyGrabRegistry&) = delete;
    X11KeyGrabRegistry& operator=(const X11KeyGrabRegistry&) = delete;

    bool hasDisplay() const { return m_connection != nullptr; }

    // The combination of a stored shortcut on this server's keyboard: the key by its physical
    // position, the modifiers by the modifier map. Nothing for a key without a counterpart.
    std::optional<X11KeyCombination> combination(const TarnwickHotKey& hotKey) const;

    // Makes `combination` the one grab of `owner`, for every Caps Lock and Num Lock state. An
    // unchanged combination that the owner holds is kept as it is; any other combination replaces
    // the owner's grab, and a failure leaves the owner without one.
    GrabResult grab(quint32 owner, X11KeyCombination combination, std::function<void()> onPressed);
    void release(quint32 owner);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        X11KeyCombination combination;
        QList<quint16> variants; // the full modifier masks grabbed
        quint16 lockModifiers = 0;
        std::function<void()> onPressed;
        bool keyDown = false;
        xcb_timestamp_t releaseTime = XCB_CURRENT_TIME;
    };

    void ungrab(const Grab& grab);
    void handlePress(const xcb_key_press_event_t& event);
    void handleRelease(const xcb_key_release_event_t& event);
    void deliver(quint32 owner);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    QHash<quint32, Grab> m_grabs;
};

} // namespace tarnwick
