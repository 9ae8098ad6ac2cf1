#pragma once

#include <QJSEngine>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace tarnwick {

// Lives on the worker thread of a ScriptService: owns the engine and runs one call at a time.
class ScriptWorker : public QObject {
    Q_OBJECT

public:
    ScriptWorker(QString scriptPath, QString function);
    ~ScriptWorker() override;

    // Thread-safe: stops the running call, if any.
    void interrupt();
    // Thread-safe: every later call is skipped.
    void stop();

public Q_SLOTS:
    void run(const QString& key, const QString& text, const QString& option);

Q_SIGNALS:
    void started();
    void finished(const QString& key, const std::optional<QString>& text);

private:
    bool ensureEngine();

    QString m_scriptPath;
    QString m_function;
    std::unique_ptr<QJSEngine> m_engine;
    bool m_loadFailed = false;
    std::atomic<QJSEngine*> m_running {nullptr};
    std::atomic<bool> m_stopped {false};
};

} // namespace tarnwick
