#pragma once

#include <QJSEngine>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tarnwick {

// What a call's output is read into on the worker thread, and roughly how many bytes it keeps.
struct ScriptValue {
    QVariant value;
    qsizetype bytes = 0;
};
// Reads the output of a call with input `text`; nothing when the output is of no use.
using ScriptOutputReader = std::function<std::optional<ScriptValue>(const QString& text, const QString& output)>;

// Lives on the worker thread of a ScriptService: owns the engine and runs one call at a time.
class ScriptWorker : public QObject {
    Q_OBJECT

public:
    // With a reader, a call's output is handed on as what the reader makes of it, not as text.
    ScriptWorker(QString scriptPath, QString function, ScriptOutputReader reader = {});
    ~ScriptWorker() override;

    // Thread-safe: stops call `call` if it is the one running; a later call is left alone.
    void interrupt(quint64 call);
    // Thread-safe: stops the running call, if any, and every later call is skipped.
    void stop();

public Q_SLOTS:
    void run(quint64 call, const QString& key, const QString& text, const QString& option);
    // Ends the engine, if one runs, and gives its memory back; the next call starts another.
    void releaseEngine();

Q_SIGNALS:
    void started(quint64 call);
    // The engine was ended by releaseEngine().
    void engineReleased();
    // `text`: the output, empty when read; nothing when the call failed or its output was of no use.
    void finished(const QString& key, const std::optional<QString>& text, const tarnwick::ScriptValue& value);

private:
    bool ensureEngine();
    void setRunning(QJSEngine* engine, quint64 call);

    QString m_scriptPath;
    QString m_function;
    ScriptOutputReader m_reader;
    std::unique_ptr<QJSEngine> m_engine;
    bool m_loadFailed = false;
    // Which call runs (0: none) and in which engine, changed and read together.
    std::mutex m_runningMutex;
    QJSEngine* m_running = nullptr;
    quint64 m_runningCall = 0;
    std::atomic<bool> m_stopped {false};
};

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::ScriptValue)
