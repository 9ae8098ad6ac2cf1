#include "markdown/scripts/ScriptService.h"

#include "markdown/scripts/ScriptWorker.h"

#include <QLoggingCategory>

#include <cstring>
#include <mutex>

namespace tarnwick {

namespace {

constexpr qsizetype resultBudgetBytes = 16 * 1024 * 1024;

QLoggingCategory::CategoryFilter previousLoggingFilter = nullptr;

// Qt 6.4.2's script compiler warns "Variable … is used before its declaration" for the names the
// minified bundles hoist: 88 lines for highlight.js and 31 for MathJax at every engine start
// (measured), about code we do not write. Other categories keep whatever filter was there.
void quietScriptCompiler(QLoggingCategory* category)
{
    if (previousLoggingFilter)
        previousLoggingFilter(category);
    if (std::strcmp(category->categoryName(), "qt.qml.compiler") == 0)
        category->setEnabled(QtWarningMsg, false);
}

} // namespace

ScriptService::ScriptService(QString scriptPath, QString function, std::chrono::milliseconds timeLimit,
    ScriptOutputReader reader, ScriptPieces pieces, QObject* parent)
    : QObject(parent),
      m_worker(new ScriptWorker(std::move(scriptPath), std::move(function), std::move(reader), pieces)),
      m_results(resultBudgetBytes)
{
    qRegisterMetaType<std::optional<QString>>();
    qRegisterMetaType<ScriptValue>();
    static std::once_flag quieted;
    std::call_once(quieted, [] { previousLoggingFilter = QLoggingCategory::installFilter(quietScriptCompiler); });
    m_worker->moveToThread(&m_thread);
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(timeLimit);
    // The worker is interrupted through a thread-safe call; the timer lives on this thread.
    // Only the piece that was timed is interrupted: by the time the timer fires, it may have ended,
    // and when this thread was busy for long, later pieces may have started meanwhile. Each piece of
    // a call in pieces is timed afresh.
    connect(&m_watchdog, &QTimer::timeout, this, [this] { m_worker->interrupt(m_timedPiece); });
    connect(m_worker, &ScriptWorker::started, this, [this](quint64 piece) {
        m_timedPiece = piece;
        m_watchdog.start();
    });
    connect(m_worker, &ScriptWorker::finished, this, &ScriptService::onFinished);
    connect(m_worker, &ScriptWorker::progressed, this, &ScriptService::onProgressed);
    connect(m_worker, &ScriptWorker::engineReleased, this, &ScriptService::engineReleased);
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &ScriptService::onIdle);
    m_thread.setObjectName(QStringLiteral("tarnwick-script"));
    // Large scripts recurse deeply while typesetting.
    m_thread.setStackSize(16 * 1024 * 1024);
    m_thread.start();
}

ScriptService::~ScriptService()
{
    m_worker->stop();
    m_thread.quit();
    m_thread.wait();
    // Not deleteLater: without a running application nothing would ever delete it.
    delete m_worker;
}

ScriptService::Result ScriptService::lookup(const QString& text, const QString& option)
{
    const QString key = option + QChar(0) + text;
    if (const std::optional<Result> known = m_results.lookup(key))
        return *known;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, key, text, option] { worker->run(key, text, option); }, Qt::QueuedConnection);
    ++m_queuedCalls;
    m_idle.stop();
    return Result {};
}

void ScriptService::releaseEngineWhenIdle(std::chrono::milliseconds idle, std::function<bool()> inUse)
{
    m_releasesWhenIdle = true;
    m_idle.setInterval(idle);
    m_inUse = std::move(inUse);
    if (m_finishedCalls == m_queuedCalls && m_queuedCalls > 0)
        m_idle.start();
}

void ScriptService::onIdle()
{
    if (m_finishedCalls != m_queuedCalls)
        return;
    if (m_inUse && m_inUse()) {
        m_idle.start();
        return;
    }
    // Queued behind any call, so a call asked for later finds the engine gone and starts another.
    QMetaObject::invokeMethod(m_worker, &ScriptWorker::releaseEngine, Qt::QueuedConnection);
}

void ScriptService::onFinished(const QString& key, const std::optional<QString>& text, const ScriptValue& value)
{
    m_watchdog.stop();
    if (++m_finishedCalls == m_queuedCalls && m_releasesWhenIdle)
        m_idle.start();
    if (text) {
        const qsizetype bytes = text->size() * qsizetype(sizeof(QChar)) + value.bytes + qsizetype(sizeof(Result));
        m_results.settle(key, Result {State::ready, *text, value.value, 0}, bytes);
    } else {
        m_results.settle(key, Result {State::failed, {}, {}, 0}, qsizetype(sizeof(Result)));
    }
    Q_EMIT resultReady();
}

void ScriptService::onProgressed(const QString& key, qsizetype read, const ScriptValue& value)
{
    if (m_results.advance(key, Result {State::pending, {}, value.value, read}, value.bytes + qsizetype(sizeof(Result))))
        Q_EMIT resultAdvanced();
}

} // namespace tarnwick
