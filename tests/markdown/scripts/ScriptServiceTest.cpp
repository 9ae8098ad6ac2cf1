#include "support/RunTask.h"
#include "support/TestFiles.h"

#include "markdown/scripts/ScriptService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tarnwick {
namespace {

// Every piece after the first spins for a second, well under the time limit of two.
constexpr auto timeLimit = 2s;
constexpr const char* spinningScript = "function pieces(text, option, continues) {\n"
                                       "    var end = Date.now() + (continues ? 1000 : 0);\n"
                                       "    while (Date.now() < end) {}\n"
                                       "    return text;\n"
                                       "}\n";

TEST(ScriptServiceTest, ATimeLimitLeftFromAnEarlierPieceNeverStopsALaterOne)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath(u"pieces.js"_s);
    test::writeFile(path, spinningScript);
    // The first piece's reading holds the second piece back until the thread that owns the service
    // has been frozen past the time limit, and lets it start only while that thread is frozen again.
    std::atomic<bool> firstRead = false;
    std::atomic<bool> secondMayStart = false;
    const ScriptOutputReader reader
        = [&](const QString& piece, qsizetype offset, const QString& output, ScriptValue& value) {
              if (offset == 0) {
                  firstRead = true;
                  const QDeadlineTimer liveness(10s);
                  while (!secondMayStart && !liveness.hasExpired())
                      QThread::msleep(1);
              }
              value.value = value.value.toString() + output;
              return output == piece;
          };
    ScriptService service(path, u"pieces"_s, timeLimit, reader, ScriptPieces {.length = 1, .shareEvery = 1'000});
    const QString text = u"one\ntwo\n"_s;

    EXPECT_EQ(service.lookup(text, {}).state, ScriptService::State::pending);
    test::spinUntil([&] { return firstRead.load(); });
    // The first piece's start has been posted by now: its time limit runs from here.
    QCoreApplication::sendPostedEvents();
    // Two timers are due when the thread comes back: the first lets the second piece start and
    // freezes the thread while it runs, so the first piece's time limit ends during that piece.
    QTimer::singleShot(1ms, [&] {
        secondMayStart = true;
        QThread::msleep(500);
    });
    QThread::msleep(std::chrono::milliseconds(timeLimit + 1s).count());

    ScriptService::Result result;
    test::spinUntil([&] { return (result = service.lookup(text, {})).state != ScriptService::State::pending; });
    EXPECT_EQ(result.state, ScriptService::State::ready);
    EXPECT_EQ(result.value.toString(), text);
}

} // namespace
} // namespace tarnwick
