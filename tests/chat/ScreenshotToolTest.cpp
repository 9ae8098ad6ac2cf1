/*
 * Runs runScreenshotTool on small shell scripts and checks how each way of ending reaches the
 * caller. The outcomeOf and run helpers wait for the task and turn its exception, or the lack of
 * one, into an Outcome that tests can compare field by field. The tables cover exit statuses,
 * signals and programs that cannot be started; single tests cover the arguments, the limit on kept
 * error text and cancellation before and during a run.
 */
#include "chat/ScreenshotTool.h"

#include "FakeScreenshotTools.h"
#include "chat/ScreenshotCaptureError.h"
#include "support/CancellationError.h"
#include "support/CaseName.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace tarnwick {
namespace {

using test::PrintTo;

const QStringList captureArguments {QStringLiteral("-i"), QStringLiteral("-x"), QStringLiteral("/tmp/unused.png")};

enum class Ending { success, cancellation, failure, otherError };

// Kind is set only for a ScreenshotCaptureError; success and cancellation leave both kind and
// description empty.
struct Outcome {
    Ending ending = Ending::otherError;
    std::optional<ScreenshotCaptureError::Kind> kind;
    QString description;
};

// An exception_ptr can be examined only by throwing it again. The handlers are tried in order, so
// the general std::exception comes last and takes what the two specific ones leave.
Outcome outcomeOf(const std::exception_ptr& error)
{
    if (!error)
        return {Ending::success, {}, {}};
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return {Ending::cancellation, {}, {}};
    } catch (const ScreenshotCaptureError& failure) {
        return {Ending::failure, failure.kind(), failure.errorDescription()};
    } catch (const std::exception& other) {
        return {Ending::otherError, {}, QString::fromUtf8(other.what())};
    }
}

// Waits until the started task has ended.
Outcome outcomeOf(const test::StartedTask<void>& task)
{
    // The error is read only once the task is done, since before that a missing error would look
    // like success.
    test::spinUntil([&task] { return task.done(); });
    return outcomeOf(task.error());
}

Outcome run(QCoro::Task<void> task)
{
    return outcomeOf(test::finishTask(std::move(task)));
}

Outcome runScript(const test::FakeScreenshotTools& tools, const QString& body)
{
    // The empty stop token can never be asked to stop, so these runs end by the script alone.
    return run(runScreenshotTool(tools.script(QStringLiteral("tool"), body), captureArguments, {}));
}

using Kind = ScreenshotCaptureError::Kind;

struct ExitCase {
    const char* name;
    const char* body;
    Ending ending;
    std::optional<Kind> kind;
    QString description;
};

class ScreenshotToolExit : public ::testing::TestWithParam<ExitCase> { };

TEST_P(ScreenshotToolExit, GivesTheOutcome)
{
    test::FakeScreenshotTools tools;
    const Outcome outcome = runScript(tools, QString::fromUtf8(GetParam().body));
    EXPECT_EQ(outcome.ending, GetParam().ending);
    EXPECT_EQ(outcome.kind, GetParam().kind);
    EXPECT_EQ(outcome.description, GetParam().description);
}

// Status 1 means cancelled, and its error output is dropped. Other failures report the trimmed
// text of the error output, or the general sentence when there is none or when it is not valid
// UTF-8. A death by signal counts as a failure, whatever its number.
INSTANTIATE_TEST_SUITE_P(Statuses, ScreenshotToolExit,
    ::testing::ValuesIn(std::vector<ExitCase> {
        {"saved", "exit 0", Ending::success, {}, {}},
        {"cancelled", "echo 'ignored' >&2; exit 1", Ending::failure, Kind::cancelled,
            QStringLiteral("Screenshot cancelled.")},
        {"failedWithAMessage", "printf '\\n  \\n   could not grab the screen  \\n\\n' >&2; exit 2", Ending::failure,
            Kind::screenshotToolFailed, QStringLiteral("could not grab the screen")},
        {"failedSilently", "exit 3", Ending::failure, Kind::screenshotToolFailed,
            QStringLiteral("The system screenshot tool failed.")},
        {"messageNotUTF8", "printf 'bad \\377 bytes' >&2; exit 2", Ending::failure, Kind::screenshotToolFailed,
            QStringLiteral("The system screenshot tool failed.")},
        // Hang-up is signal 1: a status read as a number would look like the user's cancel.
        {"hungUp", "echo 'hung up' >&2; kill -HUP $$", Ending::failure, Kind::screenshotToolFailed,
            QStringLiteral("hung up")},
        {"killed", "kill -KILL $$", Ending::failure, Kind::screenshotToolFailed,
            QStringLiteral("The system screenshot tool failed.")},
    }),
    test::CaseName());

TEST(ScreenshotTool, PassesTheArgumentsInOrder)
{
    test::FakeScreenshotTools tools;
    const QString record = QDir(tools.folder()).filePath(QStringLiteral("arguments"));
    // The shell's printf reuses its format for every argument, so the count and then each argument
    // are written with a bar behind them. An argument split or joined on the way would change the
    // leading 3.
    const QString body = QStringLiteral("printf '%s|' \"$#\" \"$@\" > '%1'").arg(record);
    EXPECT_EQ(runScript(tools, body).ending, Ending::success);
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("3|-i|-x|/tmp/unused.png|"));
}

TEST(ScreenshotTool, ChattyToolNeverBlocksAndOnlyABoundedTextIsKept)
{
    // The script writes 1 + 2 * 524288 = 1048577 bytes, far more than a pipe holds, so it could
    // not finish unless its output is read while it runs.
    test::FakeScreenshotTools tools;
    // A megabyte of two-byte characters after one byte, so the bound falls inside a character.
    const Outcome outcome = runScript(tools,
        QStringLiteral(
            "{ printf x; head -c 524288 /dev/zero | sed 's/\\x0/\\xc3\\xa9/g'; } >&2; echo done >&2; exit 2"));
    ASSERT_EQ(outcome.kind, ScreenshotCaptureError::Kind::screenshotToolFailed);
    EXPECT_TRUE(outcome.description.startsWith(QStringLiteral("xéé")));
    EXPECT_LE(outcome.description.toUtf8().size(), 16 * 1024);
    // After the single byte, 8191 characters of two bytes reach 16383, and the next would end at
    // 16385. Cutting at a whole character therefore gives one byte less than the limit.
    EXPECT_GE(outcome.description.toUtf8().size(), 16 * 1024 - 1);
    // Written last, after the bound was passed, so it shows that the beginning is kept and not the
    // end.
    EXPECT_FALSE(outcome.description.contains(QStringLiteral("done")));
}

struct UnavailableCase {
    const char* name;
    QString (*program)(const test::FakeScreenshotTools& tools);
};

class UnavailableScreenshotTool : public ::testing::TestWithParam<UnavailableCase> { };

TEST_P(UnavailableScreenshotTool, IsReportedAsUnavailable)
{
    test::FakeScreenshotTools tools;
    const Outcome outcome = run(runScreenshotTool(GetParam().program(tools), captureArguments, {}));
    EXPECT_EQ(outcome.kind, ScreenshotCaptureError::Kind::screenshotToolUnavailable);
    EXPECT_EQ(outcome.description, QStringLiteral("Could not find the system screenshot tool."));
}

INSTANTIATE_TEST_SUITE_P(Programs, UnavailableScreenshotTool,
    ::testing::Values(UnavailableCase {"missing",
                          [](const test::FakeScreenshotTools& tools) {
                              return QDir(tools.folder()).filePath(QStringLiteral("missing"));
                          }},
        UnavailableCase {"notExecutable",
            [](const test::FakeScreenshotTools& tools) {
                // A script that would run, so the missing execute permission is the only thing
                // wrong with it.
                const QString plain = tools.script(QStringLiteral("plain"), QStringLiteral("exit 0"));
                QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner);
                return plain;
            }},
        UnavailableCase {"folder", [](const test::FakeScreenshotTools& tools) { return tools.folder(); }},
        UnavailableCase {"belowAFile",
            [](const test::FakeScreenshotTools& tools) {
                // The parent is a regular file, so looking up the path fails in another way than
                // for a name that is merely missing.
                return tools.samplePNG() + QStringLiteral("/below-a-file");
            }}),
    test::CaseName());

TEST(ScreenshotTool, LaunchFailureCarriesThePlatformText)
{
    test::FakeScreenshotTools tools;
    const QString garbage = QDir(tools.folder()).filePath(QStringLiteral("garbage"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArrayLiteral("\x7f\x01\x02 not a program"));
    // Closed before the launch, because Linux refuses to execute a file that is open for writing,
    // and that would be a different failure.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const Outcome outcome = run(runScreenshotTool(garbage, captureArguments, {}));
    // The file exists and may be executed, so it is not reported as unavailable; the error comes
    // from the launch. Its wording belongs to the platform, so only its presence is checked.
    EXPECT_EQ(outcome.ending, Ending::otherError);
    EXPECT_FALSE(outcome.description.isEmpty());
}

TEST(ScreenshotTool, CancellingTerminatesTheRunningToolPromptly)
{
    test::FakeScreenshotTools tools;
    std::stop_source stop;
    const auto tool = test::startTask(runScreenshotTool(tools.hanging(), captureArguments, stop.get_token()));

    // Stopping any earlier could cancel before the launch, which is a different case.
    test::spinUntil([&] { return QFile::exists(tools.startedMarker()); });
    QFile marker(tools.startedMarker());
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    const pid_t pid = marker.readAll().trimmed().toInt();
    // A marker that holds no number reads as 0, and kill with 0 would address the test's own
    // process group.
    ASSERT_GT(pid, 0);

    stop.request_stop();
    EXPECT_EQ(outcomeOf(tool).ending, Ending::cancellation);
    // Signal 0 only asks whether the process exists. One that has ended but was not reaped would
    // still be found.
    EXPECT_NE(::kill(pid, 0), 0) << "the tool has ended and was reaped";
}

TEST(ScreenshotTool, CancellationWinsOverTheStatusOfAToolThatEndsWhenAsked)
{
    test::FakeScreenshotTools tools;
    const QString started = tools.startedMarker();
    // The marker is touched after the trap is set, so a stop cannot arrive before the script is
    // ready for it. The shell runs a trap once the current command ends, hence the short sleeps.
    // Its exit 0 would count as success by itself.
    const QString body = QStringLiteral("trap 'exit 0' TERM; touch '%1'; while :; do sleep 0.05; done").arg(started);
    std::stop_source stop;
    const auto tool = test::startTask(
        runScreenshotTool(tools.script(QStringLiteral("obliging"), body), captureArguments, stop.get_token()));
    test::spinUntil([&] { return QFile::exists(started); });
    stop.request_stop();
    EXPECT_EQ(outcomeOf(tool).ending, Ending::cancellation);
}

TEST(ScreenshotTool, CancelledBeforeTheLaunchStartsNothing)
{
    test::FakeScreenshotTools tools;
    std::stop_source stop;
    // Requested before the task is even created, so the tool must not start; the file it would
    // touch is the evidence.
    stop.request_stop();
    const QString ran = QDir(tools.folder()).filePath(QStringLiteral("ran"));
    const QString tool = tools.script(QStringLiteral("tool"), QStringLiteral("touch '%1'").arg(ran));
    EXPECT_EQ(run(runScreenshotTool(tool, captureArguments, stop.get_token())).ending, Ending::cancellation);
    EXPECT_FALSE(QFile::exists(ran));
}

} // namespace
} // namespace tarnwick
