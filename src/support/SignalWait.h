#pragma once

#include "support/CancellationError.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tarnwick {

// Awaitable that resumes when an object signals the end of some work, or ends at once with
// CancellationError when the stop token asks to stop. On a stop it first disconnects, then calls
// `abandon` so the work itself stops (stop a timer, terminate a process, abort a reply); signals
// that arrive after that are ignored. The coroutine always resumes on a later event-loop turn:
// never inside the object's own signal nor inside request_stop(). If the object is destroyed
// meanwhile the wait ends with std::runtime_error. Waits run on the GUI thread.
class SignalWait {
public:
    using Wake = std::function<void()>;
    // Connects the signals that end the wait so that they call `wake`; returns the connections.
    using Connector = std::function<QList<QMetaObject::Connection>(const Wake& wake)>;

    SignalWait(QObject* object, std::stop_token token, std::function<void()> abandon, Connector connector);
    SignalWait(SignalWait&&) noexcept;
    SignalWait& operator=(SignalWait&&) = delete;
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;
    ~SignalWait();

    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::stop_token m_token;
    Connector m_connector;
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_stopCallback;
};

// Waits for any of `signals` of `object` (their arguments are ignored).
template <typename Object, typename... Signals>
SignalWait waitForSignals(Object* object, std::stop_token token, std::function<void()> abandon, Signals... signals)
{
    return SignalWait(object, std::move(token), std::move(abandon), [object, signals...](const SignalWait::Wake& wake) {
        return QList<QMetaObject::Connection> {QObject::connect(object, signals, object, [wake] { wake(); })...};
    });
}

} // namespace tarnwick
