/*
 * Runs one named function of a script file in a JavaScript engine that is created on first use and
 * kept for later calls. run() gets the engine through ensureEngine(), calls the function with two
 * strings and emits finished() with the returned string, or with nothing. m_running holds the
 * engine only while script code executes, which is how interrupt() and stop() reach it.
 */
#include "conversation/markdown/ScriptWorker.h"

#include "support/BoundedFile.h"

namespace tarnwick {

namespace {
constexpr qint64 maximumScriptBytes = 16 * 1024 * 1024;
}

ScriptWorker::ScriptWorker(QString scriptPath, QString function)
    : m_scriptPath(std::move(scriptPath)),
      m_function(std::move(function))
{
}

ScriptWorker::~ScriptWorker() = default;

void ScriptWorker::interrupt()
{
    if (QJSEngine* engine = m_running.load())
        engine->setInterrupted(true);
}

void ScriptWorker::stop()
{
    m_stopped = true;
    interrupt();
}

bool ScriptWorker::ensureEngine()
{
    // A failed load is remembered, so the file is not read again for later calls.
    if (m_engine || m_loadFailed)
        return !m_loadFailed;
    const std::optional<QByteArray> script = readRegularFile(m_scriptPath, maximumScriptBytes);
    const std::optional<QString> source = script ? decodeUtf8(*script) : std::nullopt;
    if (!source) {
        m_loadFailed = true;
        return false;
    }
    m_engine = std::make_unique<QJSEngine>();
    // Set during loading as well, so that stop() can break off a long evaluation.
    m_running = m_engine.get();
    const QJSValue loaded = m_engine->evaluate(*source, m_scriptPath);
    m_running = nullptr;
    // A stop that arrived while loading counts as a failed load.
    m_loadFailed = loaded.isError() || !m_engine->globalObject().property(m_function).isCallable() || m_stopped;
    return !m_loadFailed;
}

void ScriptWorker::run(const QString& key, const QString& text, const QString& option)
{
    if (m_stopped)
        return;
    std::optional<QString> result;
    if (ensureEngine()) {
        // Only the call is timed: loading a large script takes long on a slow machine.
        Q_EMIT started();
        // A flag left over from an earlier interrupt would end this call at once.
        m_engine->setInterrupted(false);
        m_running = m_engine.get();
        const QJSValue answer = m_engine->globalObject().property(m_function).call({QJSValue(text), QJSValue(option)});
        m_running = nullptr;
        if (m_engine->isInterrupted())
            m_engine->setInterrupted(false);
        else if (answer.isString())
            result = answer.toString();
    }
    Q_EMIT finished(key, result);
}

} // namespace tarnwick
