/*
 * Runs one function of a script bundle in a QJSEngine built on first use and reports by signals.
 * run() gets the engine from ensureEngine(), cuts the text with pieceEnd(), and gives each piece
 * to callScript() and its output to the reader, which adds to one value. Other threads reach the
 * engine only through m_running, set under the mutex just while script code runs.
 */
#include "markdown/scripts/ScriptWorker.h"

#include "markdown/scripts/MarkdownLog.h"
#include "support/FreedMemory.h"
#include "support/RegularFile.h"
#include "support/UTF8.h"

namespace tarnwick {

namespace {
constexpr qint64 maximumScriptBytes = 16 * 1024 * 1024;
} // namespace

ScriptWorker::ScriptWorker(QString scriptPath, QString function, ScriptOutputReader reader, ScriptPieces pieces)
    : m_scriptPath(std::move(scriptPath)),
      m_function(std::move(function)),
      m_reader(std::move(reader)),
      m_pieces(m_reader ? pieces : ScriptPieces {})
{
}

ScriptWorker::~ScriptWorker() = default;

void ScriptWorker::interrupt(quint64 piece)
{
    const std::lock_guard lock(m_runningMutex);
    if (m_running && m_runningPiece == piece)
        m_running->setInterrupted(true);
}

void ScriptWorker::stop()
{
    m_stopped = true;
    const std::lock_guard lock(m_runningMutex);
    if (m_running)
        m_running->setInterrupted(true);
}

void ScriptWorker::setRunning(QJSEngine* engine, quint64 piece)
{
    const std::lock_guard lock(m_runningMutex);
    m_running = engine;
    m_runningPiece = piece;
}

bool ScriptWorker::ensureEngine()
{
    // A failed load is remembered, even after releaseEngine(): later calls fail at once without
    // reading the file again.
    if (m_engine || m_loadFailed)
        return !m_loadFailed;
    const std::optional<QByteArray> script = readRegularFile(m_scriptPath, maximumScriptBytes);
    const std::optional<QString> source = script ? decodeUTF8(*script) : std::nullopt;
    if (!source) {
        qCWarning(markdownLog) << "Cannot read the script bundle" << m_scriptPath
                               << "(missing, too large or not UTF-8)";
        m_loadFailed = true;
        return false;
    }
    m_engine = std::make_unique<QJSEngine>();
    // Pieces are numbered from 1, so interrupt() for a started piece leaves loading alone, while
    // stop() can end it.
    setRunning(m_engine.get(), 0);
    const QJSValue loaded = m_engine->evaluate(*source, m_scriptPath);
    setRunning(nullptr, 0);
    const bool callable = m_engine->globalObject().property(m_function).isCallable();
    if (!m_stopped && (loaded.isError() || !callable))
        qCWarning(markdownLog) << "The script bundle" << m_scriptPath << "did not load:"
                               << (loaded.isError() ? loaded.toString() : QStringLiteral("no function ") + m_function);
    // A load cut short by stop() may leave the script half evaluated, so it counts as failed too,
    // but without a warning.
    m_loadFailed = loaded.isError() || !callable || m_stopped;
    // Loading freed the source, syntax trees and compiler data: 29 MB for MathJax (measured).
    giveFreedMemoryBack();
    return !m_loadFailed;
}

void ScriptWorker::releaseEngine()
{
    if (!m_engine)
        return;
    m_engine.reset();
    // The engine's heap was tens of megabytes.
    giveFreedMemoryBack();
    Q_EMIT engineReleased();
}

std::optional<QString> ScriptWorker::callScript(const QString& text, const QString& option, bool continues)
{
    // Only the call is timed: loading a large script takes long on a slow machine.
    m_engine->setInterrupted(false);
    const quint64 piece = ++m_lastPiece;
    // Registered before started() goes out, so that an interrupt() for this number finds its
    // piece.
    setRunning(m_engine.get(), piece);
    Q_EMIT started(piece);
    QJSValueList arguments {QJSValue(text), QJSValue(option)};
    if (continues)
        arguments.append(QJSValue(true));
    const QJSValue answer = m_engine->globalObject().property(m_function).call(arguments);
    // Unregistered before the flag is read, so that a late interrupt() cannot slip in between.
    setRunning(nullptr, 0);
    if (m_engine->isInterrupted()) {
        m_engine->setInterrupted(false);
        return std::nullopt;
    }
    // A null, a number or a thrown error is no string and gives nothing.
    return answer.isString() ? std::optional<QString>(answer.toString()) : std::nullopt;
}

qsizetype ScriptWorker::pieceEnd(const QString& text, qsizetype start) const
{
    if (m_pieces.length <= 0)
        return text.size();
    // The search begins `length` characters in: with length 10 and line feeds at 4 and 14, the
    // first piece ends at 15. Without a further line feed, all the rest goes as one piece.
    const qsizetype lineEnd = text.indexOf(u'\n', start + m_pieces.length);
    return lineEnd < 0 ? text.size() : lineEnd + 1;
}

void ScriptWorker::run(const QString& key, const QString& text, const QString& option)
{
    if (m_stopped)
        return;
    if (!ensureEngine()) {
        Q_EMIT finished(key, std::nullopt, {});
        return;
    }
    if (!m_reader) {
        const std::optional<QString> output = callScript(text, option, false);
        Q_EMIT finished(key, output, {});
        return;
    }
    // Read here, off the thread that renders, a piece at a time.
    ScriptValue value;
    qsizetype shared = 0;
    for (qsizetype start = 0;;) {
        const qsizetype end = pieceEnd(text, start);
        const QString piece = start == 0 && end == text.size() ? text : text.sliced(start, end - start);
        const std::optional<QString> output = callScript(piece, option, start > 0);
        if (!output || !m_reader(piece, start, *output, value) || m_stopped) {
            Q_EMIT finished(key, std::nullopt, {});
            return;
        }
        start = end;
        if (start >= text.size())
            break;
        // With shareEvery 20 and pieces ending at 15, 30 and 45, only 30 is shared; the last piece
        // is left to finished().
        if (start - shared >= m_pieces.shareEvery) {
            shared = start;
            Q_EMIT progressed(key, start, value);
        }
    }
    // An empty string, not nullopt, marks success here; the result is in `value`.
    Q_EMIT finished(key, QString(), value);
}

} // namespace tarnwick
