#pragma once

#include "markdown/scripts/ResultCache.h"
#include "markdown/scripts/ScriptWorker.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// One bundled script run in its own JavaScript engine on a worker thread. The engine starts with
// the first call (and again after a release when idle); results (text, or none when the script returned null or failed)
// are cached by their arguments, the most recent up to a memory budget. A call (or a piece of one) that runs past the
// time limit is interrupted and counts as failed.
class ScriptService : public QObject {
    Q_OBJECT

public:
    using State = ResultState;
    struct Result {
        State state = State::pending;
        QString text; // the output, when the service has no reader
        QVariant value; // what the reader made of the output
        // While pending: how much of the text, read in pieces, `value` covers so far.
        qsizetype covered = 0;
    };

    // `function` is a global function of the script taking (text, option). With a reader, outputs
    // are read on the worker thread and results carry what it made of them; long text may then go
    // in `pieces`, each under the time limit, what is read so far showing in pending results.
    ScriptService(QString scriptPath, QString function, std::chrono::milliseconds timeLimit = std::chrono::seconds(5),
        ScriptOutputReader reader = {}, ScriptPieces pieces = {}, QObject* parent = nullptr);
    ~ScriptService() override;

    // The result for these arguments when known; otherwise Pending, and the call is queued.
    Result lookup(const QString& text, const QString& option);

    // Once no call has been queued or running for `idle` and `inUse` (when given) answers false,
    // the engine is ended to give its memory back; asked again after another `idle` while it answers
    // true. Results stay cached, and the next call that needs the engine starts it again.
    void releaseEngineWhenIdle(std::chrono::milliseconds idle, std::function<bool()> inUse = {});

Q_SIGNALS:
    // A queued call finished; lookups may now answer differently.
    void resultReady();
    // A call in pieces got further: a pending lookup now answers with more of its value.
    void resultAdvanced();
    // The engine was ended after an idle time.
    void engineReleased();

private:
    void onFinished(const QString& key, const std::optional<QString>& text, const ScriptValue& value);
    void onProgressed(const QString& key, qsizetype read, const ScriptValue& value);
    void onIdle();

    QThread m_thread;
    ScriptWorker* m_worker = nullptr;
    QTimer m_watchdog;
    quint64 m_queuedCalls = 0;
    quint64 m_timedPiece = 0;
    quint64 m_finishedCalls = 0;
    QTimer m_idle;
    bool m_releasesWhenIdle = false;
    std::function<bool()> m_inUse;
    ResultCache<Result> m_results;
};

} // namespace tarnwick
