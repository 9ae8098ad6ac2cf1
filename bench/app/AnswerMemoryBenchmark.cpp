// Resident memory of the real tarnwick program over a long Quick Chat: 20 answers of about 20 kB with
// 26 formulas each, streamed from the loopback fake backend, then every surface hidden. Prints the
// resident memory once each answer has settled, and at intervals while the program sits idle with
// nothing shown. Needs an X display with a tray host: scripts/bench runs it inside the test session.
//
//   answer_memory_benchmark [--answers=N] [--idle-seconds=S] [--program=PATH] [--attach-seconds=S]
//
// `--idle-seconds` is how long to watch the idle program (default 240: Quick Chat drops its conversation
// 180 s after it was hidden); a short one makes a quick run.
// `--program` runs another build of the program (one copied aside, to compare), with its resources
// in ../share/tarnwick beside it. `--attach-seconds` waits that long before the first question, with
// the program's process id printed, so that a profiler can attach (heaptrack -p PID).
#include "support/FakeBackend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using tarnwick::test::FakeBackend;

namespace {

constexpr std::size_t formulasPerAnswer = 26;
constexpr qsizetype answerLength = 20'000;
constexpr qsizetype deltaLength = 60;
constexpr qint64 livenessLimitMs = 60'000;

// Formulas typical of answers; each answer varies them, so that no answer finds another's in a cache.
const char* const formulaShapes[] = {
    R"(\frac{a_{%1}}{b^{2}} + \sqrt{x_{%2}})",
    R"(\int_0^{%1} e^{-x^2}\,dx = \frac{\sqrt{\pi}}{%2})",
    R"(\sum_{k=1}^{%1} k^2 = \frac{n(n+%2)(2n+1)}{6})",
    R"(A_{%1} = \begin{pmatrix} 1 & %2 & 3 \\ 4 & 5 & 6 \\ 7 & 8 & 9 \end{pmatrix})",
    R"(|x_{%1}| = \begin{cases} x & \text{if } x \ge %2 \\ -x & \text{otherwise} \end{cases})",
    R"(\lim_{n \to \infty} \left(1 + \frac{%1}{n}\right)^{n} = e^{%2})",
};

const char* const sectionBodies[] = {
    "The function keeps **state** between calls and returns *early* when the input is empty; see the "
    "[reference](https://example.com/docs) for `details` about step %1. ",
    "```cpp\nint step%1(int value)\n{\n    // Doubles the value and adds one.\n    return value * 2 + 1;\n}\n```\n\n",
    "1. check the input %1\n2. compute the result\n3. report it\n\n- [ ] follow-up %1\n- [x] done\n\n",
    "| key | value |\n|-----|-------|\n| %1 | ok |\n| next | fine |\n\n> A quoted remark about step %1.\n\n",
};

// Answer `index`: 26 sections, each with one formula (inline and display in turn), filled with prose,
// code, lists and tables to about 20 kB.
QString answer(int index)
{
    const qsizetype sectionLength = answerLength / qsizetype(formulasPerAnswer);
    QString text;
    for (std::size_t section = 0; section < formulasPerAnswer; ++section) {
        const QString formula = QString::fromLatin1(formulaShapes[section % std::size(formulaShapes)])
                                    .arg(static_cast<std::size_t>(index) * formulasPerAnswer + section)
                                    .arg(section + 2);
        QString part = u"## Step %1\n\n"_s.arg(section + 1);
        part += section % 2 == 0 ? u"With $%1$ in mind, the next part follows.\n\n"_s.arg(formula)
                                 : u"The identity\n\n$$%1$$\n\nholds here.\n\n"_s.arg(formula);
        for (std::size_t body = section; part.size() < sectionLength; ++body)
            part += QString::fromLatin1(sectionBodies[body % std::size(sectionBodies)]).arg(section);
        text += part;
    }
    return text;
}

// The answer as the service streams it, in small deltas with short pauses between some of them; a
// hold named "end" marks that all of it was sent.
FakeBackend::Script answerStream(const QString& text)
{
    FakeBackend::Script script {FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.created"})")};
    for (qsizetype start = 0; start < text.size(); start += deltaLength) {
        const QJsonObject delta {
            {u"type"_s, u"response.output_text.delta"_s}, {u"delta"_s, text.mid(start, deltaLength)}};
        script.append(FakeBackend::event(QJsonDocument(delta).toJson(QJsonDocument::Compact)));
        if ((start / deltaLength) % 5 == 4)
            script.append(FakeBackend::Pause {std::chrono::milliseconds(5)});
    }
    script.append(FakeBackend::event(R"({"type":"response.completed","response":{}})"));
    script.append(FakeBackend::Hold {"end"});
    return script;
}

std::optional<QByteArray> procField(qint64 pid, const char* file)
{
    QFile status(u"/proc/%1/%2"_s.arg(pid).arg(QString::fromLatin1(file)));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    return status.readAll();
}

double residentMegabytes(qint64 pid)
{
    const std::optional<QByteArray> status = procField(pid, "status");
    for (const QByteArray& line : status.value_or(QByteArray()).split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

// User and system CPU time of the process, in clock ticks.
long long cpuTicks(qint64 pid)
{
    const QByteArray stat = procField(pid, "stat").value_or(QByteArray());
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

// Runs the event loop (the fake backend lives on it) until `done` holds; false after the limit.
bool spinUntil(const std::function<bool()>& done, qint64 limitMs = livenessLimitMs)
{
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Runs the event loop for `ms`.
void spinFor(qint64 ms)
{
    spinUntil([] { return false; }, ms);
}

// Waits until the program has used no more than a tick of CPU over half a second: it has laid out
// and typeset what it was given.
bool settled(qint64 pid)
{
    long long before = cpuTicks(pid);
    return spinUntil([&] {
        spinFor(500);
        const long long now = cpuTicks(pid);
        return now - std::exchange(before, now) <= 1;
    });
}

int xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    return process.waitForFinished() ? process.exitCode() : -1;
}

// The number of the program's visible windows.
qsizetype visibleWindows(qint64 pid)
{
    QProcess process;
    process.start(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid)});
    process.waitForFinished();
    return process.readAllStandardOutput().split('\n').count() - 1;
}

QByteArray argument(int argc, char** argv, const QByteArray& name, const QByteArray& fallback)
{
    for (int index = 1; index < argc; ++index) {
        const QByteArray given(argv[index]);
        if (given.startsWith(name + '='))
            return given.mid(name.size() + 1);
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int answers = argument(argc, argv, "--answers", "20").toInt();
    const int idleSeconds = argument(argc, argv, "--idle-seconds", "240").toInt();
    const int attachSeconds = argument(argc, argv, "--attach-seconds", "0").toInt();
    const QString program = QFile::decodeName(argument(argc, argv, "--program", TARNWICK_BENCH_PROGRAM));
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("answer_memory_benchmark: no X display; run it inside scripts/test-session\n");
        return 0;
    }

    FakeBackend backend;
    for (int index = 0; index < answers; ++index)
        backend.on("POST", "/v1/responses", answerStream(answer(index)));
    backend.release("end");

    QTemporaryDir folder;
    for (const char* name : {"home", "config", "data", "runtime"})
        QDir(folder.path()).mkpath(QString::fromLatin1(name));
    QFile::setPermissions(folder.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, folder.filePath(u"home"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, folder.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, folder.filePath(u"data"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, folder.filePath(u"runtime"_s));
    environment.insert(u"TARNWICK_API_BASE_URL"_s, backend.baseURL().toString());
    environment.insert(u"TARNWICK_ACCESS_TOKEN"_s, u"dev-token"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    QProcess tarnwick;
    tarnwick.setProcessEnvironment(environment);
    tarnwick.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tarnwick.start(program, {});
    if (!tarnwick.waitForStarted()) {
        std::printf("cannot start %s\n", qPrintable(program));
        return 1;
    }
    const qint64 pid = tarnwick.processId();
    const auto fail = [&](const char* what) {
        std::printf("%s\n", what);
        tarnwick.kill();
        tarnwick.waitForFinished();
        return 1;
    };
    if (!spinUntil([&] { return visibleWindows(pid) >= 1; }) || !settled(pid))
        return fail("no tray icon");
    const qsizetype trayWindows = visibleWindows(pid);
    std::printf("%s: %d answers of %lld characters with %zu formulas each, streamed into Quick Chat\n",
        qPrintable(program), answers, static_cast<long long>(answer(0).size()), formulasPerAnswer);
    std::printf("  idle after the start: %.1f MB\n", residentMegabytes(pid));
    if (attachSeconds > 0) {
        std::printf("  waiting %d s before the first question: process %lld\n", attachSeconds, pid);
        std::fflush(stdout);
        spinFor(attachSeconds * 1000LL);
    }
    std::fflush(stdout);

    xdotool({u"mousemove"_s, u"700"_s, u"400"_s});
    xdotool({u"key"_s, u"ctrl+shift+space"_s});
    if (!spinUntil([&] { return visibleWindows(pid) > trayWindows; }) || !settled(pid))
        return fail("Quick Chat did not open");
    QElapsedTimer clock;
    clock.start();
    for (int index = 0; index < answers; ++index) {
        xdotool({u"type"_s, u"--delay"_s, u"10"_s, u"Question %1"_s.arg(index + 1)});
        xdotool({u"key"_s, u"Return"_s});
        if (!spinUntil([&] { return backend.requests().size() > index && backend.reachedHold(index, "end"); }))
            return fail("the answer was not asked for or not sent");
        if (!settled(pid))
            return fail("the program did not settle after an answer");
        std::printf("  after answer %2d: %.1f MB\n", index + 1, residentMegabytes(pid));
        std::fflush(stdout);
    }
    std::printf("  %d answers in %.1f s\n", answers, static_cast<double>(clock.elapsed()) / 1000);

    xdotool({u"key"_s, u"ctrl+shift+space"_s});
    if (!spinUntil([&] { return visibleWindows(pid) == trayWindows; }))
        return fail("Quick Chat did not hide");
    clock.restart();
    const int step = std::max(1, std::min(30, idleSeconds / 4));
    for (int elapsed = 0; elapsed < idleSeconds;) {
        const int wait = std::min(step, idleSeconds - elapsed);
        spinFor(wait * 1000LL);
        elapsed += wait;
        std::printf("  %3d s after hiding every surface: %.1f MB\n", elapsed, residentMegabytes(pid));
        std::fflush(stdout);
    }
    std::printf("  goals: at most 120 MB after the answers, at most 60 MB a few minutes after hiding\n");
    tarnwick.terminate();
    tarnwick.waitForFinished();
    return 0;
}
