/*
 * Runs ScriptWorker against small scripts written to a temporary folder. One fixture puts the
 * worker on a thread of its own, where a call can be interrupted by its piece number while the
 * script spins; its signals bring the number and the result back to the test thread. The broken
 * bundles are run on the test thread itself, where a call has finished by the time it returns.
 */
#include "MarkdownTestSupport.h"
#include "support/CapturedLog.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

#include "markdown/scripts/ScriptWorker.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// A worker on its own thread over a script that spins for half a second, or forever.
class ScriptWorkerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        QFile script(m_directory.filePath(u"spin.js"_s));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("function spin(text, option) {\n"
                     "    var end = Date.now() + 500;\n"
                     "    while (option === 'forever' || Date.now() < end) {}\n"
                     "    return 'done';\n"
                     "}\n");
        script.close();
        // Made without a parent, because a QObject that has one cannot be moved to another thread.
        // TearDown therefore deletes it.
        m_worker = new ScriptWorker(script.fileName(), u"spin"_s);
        m_worker->moveToThread(&m_thread);
        // The QThread object itself lives in the test's thread, so with it as context both slots
        // are queued to that thread. The members they set need no lock, but change only while the
        // test runs its events.
        QObject::connect(m_worker, &ScriptWorker::started, &m_thread, [this](quint64 piece) { m_started = piece; });
        QObject::connect(m_worker, &ScriptWorker::finished, &m_thread,
            [this](const QString&, const std::optional<QString>& text) { m_result = text; });
        m_thread.start();
    }

    // The order matters: a script that spins forever keeps the thread from its event loop, so quit
    // would not be acted on until stop has ended the script. The worker is deleted once its thread
    // has finished.
    void TearDown() override
    {
        m_worker->stop();
        m_thread.quit();
        m_thread.wait();
        delete m_worker;
    }

    // Starts a call and returns the number of its piece once it runs.
    quint64 run(const QString& option)
    {
        // Zero stands for "not started yet", and clearing the result keeps result() from returning
        // the previous call's text.
        m_started = 0;
        m_result.reset();
        QMetaObject::invokeMethod(m_worker, [worker = m_worker, option] { worker->run({}, {}, option); });
        test::spinUntil([&] { return m_started != 0; });
        return m_started;
    }

    std::optional<QString> result()
    {
        test::spinUntil([&] { return m_result.has_value(); });
        return *m_result;
    }

    QTemporaryDir m_directory;
    QThread m_thread;
    ScriptWorker* m_worker = nullptr;
    quint64 m_started = 0;
    // The outer optional tells whether a call has finished, the inner one whether it gave text. An
    // interrupted call leaves the outer one set and the inner one empty.
    std::optional<std::optional<QString>> m_result;
};

TEST_F(ScriptWorkerTest, InterruptingAnEarlierCallLeavesTheRunningOneAlone)
{
    const quint64 earlier = run({});
    EXPECT_EQ(result(), u"done"_s);
    const quint64 running = run({});
    EXPECT_NE(running, earlier);
    // The second call is still within its half second here, so an interrupt that ignored the
    // number would turn its result into nullopt.
    m_worker->interrupt(earlier);
    EXPECT_EQ(result(), u"done"_s);
}

TEST_F(ScriptWorkerTest, InterruptingTheRunningCallEndsIt)
{
    m_worker->interrupt(run(u"forever"_s));
    EXPECT_EQ(result(), std::nullopt);
}

struct BrokenBundleCase {
    const char* name;
    const char* script; // no file at all when null
};

using test::PrintTo;

class BrokenScriptBundleTest : public testing::TestWithParam<BrokenBundleCase> { };

TEST_P(BrokenScriptBundleTest, EveryCallFailsAndOneWarningNamesTheBundle)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath(u"bundle.js"_s);
    if (GetParam().script)
        test::writeFile(path, GetParam().script);
    ScriptWorker worker(path, u"render"_s);
    std::vector<std::optional<QString>> results;
    // Connected without a context object, so the slot runs inside run() and the results are
    // complete without spinning.
    QObject::connect(&worker, &ScriptWorker::finished,
        [&results](const QString&, const std::optional<QString>& text) { results.push_back(text); });

    const test::CapturedLog log;
    // The second call must fail like the first but add no second warning.
    worker.run({}, u"x"_s, {});
    worker.run({}, u"x"_s, {});
    EXPECT_EQ(results, (std::vector<std::optional<QString>> {std::nullopt, std::nullopt}));
    const QStringList warnings = log.messages(u"tarnwick.markdown"_s);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(path)) << warnings.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Bundles, BrokenScriptBundleTest,
    testing::Values(BrokenBundleCase {"missing", nullptr}, BrokenBundleCase {"not UTF-8", "var a = '\xff';"},
        BrokenBundleCase {"syntax error", "function render( {"},
        BrokenBundleCase {"without the function", "function other() { return 'x'; }"}),
    test::CaseName());

} // namespace
} // namespace tarnwick
