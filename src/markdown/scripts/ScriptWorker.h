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
// Reads the output of a call on `piece`, the part of the input that begins at `offset`, into `value`,
// which holds what the pieces before it were read into; false when the output is of no use.
using ScriptOutputReader
    = std::function<bool(const QString& piece, qsizetype offset, const QString& output, ScriptValue& value)>;

// Long input goes to the script in pieces of about `length` characters, each ending after a line
// feed, so that the engine's heap and each call stay small; a third argument, true, tells the
// script that a piece goes on from the one before. What is read so far is handed on whenever
// `shareEvery` more characters have been read. A length of 0 sends the whole input at once.
struct ScriptPieces {
    qsizetype length = 0;
    qsizetype shareEvery = 0;
};

// Lives on the worker thread of a ScriptService: owns the engine and runs one call at a time.
class ScriptWorker : public QObject {
    Q_OBJECT

public:
    // With a reader, a call's output is handed on as what the reader makes of it, not as text; only
    // then may long input go in pieces.
    ScriptWorker(QString scriptPath, QString function, ScriptOutputReader reader = {}, ScriptPieces pieces = {});
    ~ScriptWorker() override;

    // Thread-safe: stops piece `piece` if it is the one running; any other is left alone.
    void interrupt(quint64 piece);
    // Thread-safe: stops the running call, if any, and every later call is skipped.
    void stop();

public Q_SLOTS:
    void run(const QString& key, const QString& text, const QString& option);
    // Ends the engine, if one runs, and gives its memory back; the next call starts another.
    void releaseEngine();

Q_SIGNALS:
    // A piece of a call started (the whole call when it goes at once). Each piece has a number of
    // its own: a time limit left from one piece never stops a later one.
    void started(quint64 piece);
    // The engine was ended by releaseEngine().
    void engineReleased();
    // `text`: the output, empty when read; nothing when the call failed or its output was of no use.
    void finished(const QString& key, const std::optional<QString>& text, const tarnwick::ScriptValue& value);
    // The input's first `read` characters, sent in pieces, were read into `value` so far.
    void progressed(const QString& key, qsizetype read, const tarnwick::ScriptValue& value);

private:
    bool ensureEngine();
    void setRunning(QJSEngine* engine, quint64 piece);
    // The output of one call on `text`; nothing when it failed or was interrupted.
    std::optional<QString> callScript(const QString& text, const QString& option, bool continues);
    // Where the piece of `text` that begins at `start` ends.
    qsizetype pieceEnd(const QString& text, qsizetype start) const;

    QString m_scriptPath;
    QString m_function;
    ScriptOutputReader m_reader;
    ScriptPieces m_pieces;
    std::unique_ptr<QJSEngine> m_engine;
    bool m_loadFailed = false;
    // The number of the last piece started; only the worker thread counts.
    quint64 m_lastPiece = 0;
    // Which piece runs (0: none) and in which engine, changed and read together.
    std::mutex m_runningMutex;
    QJSEngine* m_running = nullptr;
    quint64 m_runningPiece = 0;
    std::atomic<bool> m_stopped {false};
};

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::ScriptValue)
