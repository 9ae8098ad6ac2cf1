#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tarnwick {

// SIGTERM (what a session sends at logout) and SIGINT (Ctrl+C) as a request to quit on the event
// loop: the handler only writes a byte into a pipe, which the loop reads. One instance at a time;
// the previous handlers come back when it goes.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void()> onTerminate, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the handlers are in place; when not, the signals end the process as before.
    bool isInstalled() const { return m_notifier != nullptr; }

private:
    void drain();

    std::function<void()> m_onTerminate;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tarnwick
