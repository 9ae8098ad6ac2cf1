/*
 * Turns Qt signals, a stop request and the destruction of an object into one resumption of a
 * coroutine. await_suspend() wires all three to State::settle(), where the first to arrive fixes
 * the outcome and cuts the connections; await_resume() then returns or throws by that outcome. The
 * callbacks hold the shared state only weakly, so one that fires after the wait is gone finds
 * nothing to do.
 */
#include "support/SignalWait.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

namespace tarnwick {

struct SignalWait::State {
    enum class Outcome { pending, signalled, cancelled, destroyed };

    QPointer<QObject> object;
    std::function<void()> abandon;
    std::coroutine_handle<> handle;
    QList<QMetaObject::Connection> connections;
    Outcome outcome = Outcome::pending;

    void disconnectAll()
    {
        for (const auto& connection : std::as_const(connections))
            QObject::disconnect(connection);
        connections.clear();
    }

    // Returns false when the wait had already ended.
    bool end(Outcome result)
    {
        // The first outcome wins: a stop handed over from another thread changes nothing if the
        // signal has been handled before it.
        if (outcome != Outcome::pending)
            return false;
        outcome = result;
        disconnectAll();
        return true;
    }

    // Ends the wait and resumes the coroutine on a later event-loop turn: never inside the
    // awaited object's own signal (the coroutine may destroy the object it owns) and never
    // inside request_stop().
    void settle(Outcome result)
    {
        if (!end(result))
            return;
        // Runs after end() has disconnected, so signals that `abandon` provokes cannot end the
        // wait a second time.
        if (result == Outcome::cancelled && object && abandon)
            abandon();
        // There is no handle yet when await_ready() settles; the coroutine has not suspended and
        // simply goes on.
        if (!handle)
            return;
        auto* app = QCoreApplication::instance();
        // Without an application there is no event loop to post to, so the coroutine resumes right
        // here.
        if (!app) {
            handle.resume();
            return;
        }
        QMetaObject::invokeMethod(
            app, [resumable = handle] { resumable.resume(); }, Qt::QueuedConnection);
    }
};

SignalWait::SignalWait(QObject* object, std::stop_token token, std::function<void()> abandon, Connector connector)
    : m_state(std::make_shared<State>()),
      m_token(std::move(token)),
      m_connector(std::move(connector))
{
    m_state->object = object;
    m_state->abandon = std::move(abandon);
}

SignalWait::SignalWait(SignalWait&&) noexcept = default;

SignalWait::~SignalWait()
{
    // Goes first: destroying a stop callback waits for a call running on another thread. A
    // moved-from wait has no state left, hence the check below.
    m_stopCallback.reset();
    if (m_state)
        m_state->disconnectAll();
}

bool SignalWait::await_ready()
{
    if (!m_state->object) {
        m_state->outcome = State::Outcome::destroyed;
        return true;
    }
    // Already stopped: settling without a handle still calls `abandon`, and returning true leads
    // straight to await_resume(), which throws.
    if (m_token.stop_requested()) {
        m_state->settle(State::Outcome::cancelled);
        return true;
    }
    return false;
}

void SignalWait::await_suspend(std::coroutine_handle<> handle)
{
    // Waits run on the GUI thread; a stop may come from any thread and is handed to it.
    Q_ASSERT(!QCoreApplication::instance() || m_state->object->thread() == QCoreApplication::instance()->thread());
    // Set before anything is connected, since settle() needs it to resume.
    m_state->handle = handle;
    std::weak_ptr<State> weak = m_state;
    auto settle = [weak](State::Outcome outcome) {
        if (auto state = weak.lock())
            state->settle(outcome);
    };
    m_state->connections = m_connector([settle] { settle(State::Outcome::signalled); });
    m_state->connections.append(
        QObject::connect(m_state->object, &QObject::destroyed, [settle] { settle(State::Outcome::destroyed); }));

    // Registered last, because the constructor calls the function at once when a stop came after
    // await_ready(); the handle and connections must be in place by then.
    m_stopCallback = std::make_unique<std::stop_callback<std::function<void()>>>(m_token, [settle] {
        auto* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            settle(State::Outcome::cancelled);
        else
            QMetaObject::invokeMethod(
                app, [settle] { settle(State::Outcome::cancelled); }, Qt::QueuedConnection);
    });
}

void SignalWait::await_resume() const
{
    switch (m_state->outcome) {
    case State::Outcome::cancelled:
        throw CancellationError();
    case State::Outcome::destroyed:
        throw std::runtime_error("The awaited object was destroyed before the operation finished.");
    case State::Outcome::signalled:
    case State::Outcome::pending:
        break;
    }
}

} // namespace tarnwick
