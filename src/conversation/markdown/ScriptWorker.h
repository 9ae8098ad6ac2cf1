#pragma once

#include <QJSEngine>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace tarnwick {

// Lives on the worker thread of a ScriptService: owns the engine and runs one call at a time.
class ScriptWorker : public QObject {
    Q_OBJECT

public:
    ScriptWorker(QString scriptPath, QString function);
    ~ScriptWorker() override;

    // Thread-safe: stops call `call` if it is the one running; a later call is left alone.
    void interrupt(quint64 call);
    // Thread-safe: stops the running call, if any, and every later call is skipped.
    void stop();

public Q_SLOTS:
    void run(quint64 call, const QString& key, const QString& text, const QString& option);

Q_SIGNALS:
    void started(quint64 call);
    void finished(const QString& key, const std::optional<QString>& text);

private:
    bool ensureEngine();
    void setRunning(QJSEngine* engine, quint64 call);

    QString m_scriptPath;
    QString m_function;
    std::unique_ptr<QJSEngine> m_engine;
    bool m_loadFailed = false;
    // Which call runs (0: none) and in which engine, changed and read together.
    std::mutex m_runningMutex;
    QJSEngine* m_running = nullptr;
    quint64 m_runningCall = 0;
    std::atomic<bool> m_stopped {false};
};

} // namespace tarnwick
