#pragma once

#include <QObject>

class QSocketNotifier;

namespace tarnwick {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal, so that a request to stop closes the
// selection cleanly and can never interrupt a screenshot half-written.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Blocks the signals for the whole process; call before any thread starts (before Qt's
    // application object), so that every thread inherits the mask.
    static void blockInProcess();

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();

private:
    void drain();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tarnwick
