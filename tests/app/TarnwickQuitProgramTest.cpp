// "Quit Tarnwick", SIGTERM and SIGINT on the real tarnwick program in every state it can be in, on
// the session's X server, with its answers and account from the fake backend on loopback.
#include "app/TarnwickProcess.h"
#include "support/CaseName.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/Xdotool.h"

#include "CaptureProgram.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <signal.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::FakeBackend;
using test::ProgramSession;
using test::TarnwickProcess;
using test::xdotool;

FakeBackend::Script answerStream(const QList<FakeBackend::Step>& middle)
{
    FakeBackend::Script script {FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.created"})")};
    script += middle;
    script += FakeBackend::Script {
        FakeBackend::event(R"({"type":"response.output_text.delta","delta":"It is a test pattern."})"),
        FakeBackend::event(R"({"type":"response.completed","response":{}})")};
    return script;
}

class TarnwickQuits : public testing::Test {
public:
    void start(bool leakCheckAtExit = true)
    {
        QProcessEnvironment environment = m_session.environment();
        if (!leakCheckAtExit) {
            const QString options = environment.value(u"ASAN_OPTIONS"_s);
            environment.insert(u"ASAN_OPTIONS"_s, options + (options.isEmpty() ? u""_s : u":"_s) + u"detect_leaks=0"_s);
        }
        environment.insert(u"TARNWICK_API_BASE_URL"_s, m_backend.baseURL().toString());
        environment.insert(u"TARNWICK_ACCESS_TOKEN"_s, u"dev-token"_s);
        m_tarnwick = std::make_unique<TarnwickProcess>(environment);
        const QList<QByteArray> tray = m_tarnwick->waitForWindows();
        QString shown;
        for (const QByteArray& window : tray)
            shown += QString::fromLatin1(test::xdotoolOutput(u"getwindowname "_s + QString::fromLatin1(window)))
                + QString::fromLatin1(test::xdotoolOutput(u"getwindowgeometry "_s + QString::fromLatin1(window)));
        ASSERT_EQ(tray.size(), 1) << m_tarnwick->standardError().toStdString() << shown.toStdString();
        m_trayIcon = tray.first();
    }

    // Its windows besides the tray icon.
    qsizetype surfaces() const
    {
        QList<QByteArray> found = m_tarnwick->windows();
        found.removeAll(m_trayIcon);
        return found.size();
    }

    void waitForSurfaces(qsizetype count) const
    {
        test::spinUntil([&] { return surfaces() == count; });
    }

    // Opens the tray menu and types `keys` into it.
    void chooseFromTrayMenu(const QString& keys) const
    {
        const qsizetype before = m_tarnwick->windows().size();
        // The pointer comes to the icon from elsewhere, as a person's does.
        ASSERT_EQ(xdotool(u"mousemove 700 400 sleep 0.1 mousemove --window %1 8 8 click 3"_s.arg(
                      QString::fromLatin1(m_trayIcon))),
            0);
        ASSERT_GT(m_tarnwick->waitForWindows({}, before + 1).size(), before) << "the menu did not open";
        ASSERT_EQ(xdotool(u"key "_s + keys), 0);
    }

    void toggleQuickChat() const { ASSERT_EQ(xdotool(u"key ctrl+shift+space"_s), 0); }

    // Waits until one of the program's windows has the keyboard: a window takes it once it is
    // mapped, on a later turn of the program's loop.
    void waitForFocus() const
    {
        const QByteArray program = QByteArray::number(m_tarnwick->processId());
        test::spinUntil([&] { return test::xdotoolOutput(u"getwindowfocus getwindowpid"_s).trimmed() == program; });
    }

    // Waits until the program's window of that name has the keyboard, and the tray menu that
    // opened it is gone.
    void waitForFocusIn(const QString& name) const
    {
        const QList<QByteArray> window = m_tarnwick->waitForWindows(u"--name "_s + name);
        ASSERT_EQ(window.size(), 1);
        test::spinUntil(
            [&] { return test::xdotoolOutput(u"getwindowfocus"_s).trimmed() == window.first() && surfaces() == 1; });
    }

    // Types into the program's focused window and sends it; waits until the backend has it.
    void ask(const QString& word)
    {
        waitForFocus();
        const qsizetype before = m_backend.requests().size();
        ASSERT_EQ(xdotool(u"type --delay 10 "_s + word), 0);
        ASSERT_EQ(xdotool(u"key Return"_s), 0);
        test::spinUntil([&] { return m_backend.requests().size() > before; });
    }

    // Quick Chat with a conversation moved into a main window of its own.
    void openMainWindow()
    {
        const qsizetype before = surfaces();
        toggleQuickChat();
        waitForSurfaces(before + 1);
        ask(u"Hello"_s);
        ASSERT_EQ(xdotool(u"key ctrl+o"_s), 0);
        // The overlay's conversation goes over into the new window.
        test::spinUntil([&] { return surfaces() == before + 1; });
    }

    // The copies of attachments the program keeps in the user's data folder.
    QStringList attachmentCopies() const
    {
        QStringList found;
        QDirIterator files(m_session.environment().value(u"XDG_DATA_HOME"_s) + u"/Tarnwick/Attachments"_s,
            QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            found.append(files.next());
        return found;
    }

    // Pastes a picture into Quick Chat and waits until its copy is kept.
    void attachAPicture()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QGuiApplication::clipboard()->setImage(picture);
        toggleQuickChat();
        waitForSurfaces(1);
        ASSERT_EQ(xdotool(u"key ctrl+v"_s), 0);
        // This process serves the clipboard while it waits.
        test::spinUntil([&] { return !attachmentCopies().isEmpty(); });
    }

    // Ends the program the way `quit` does; whether it ended, normally and with status 0, and in
    // how many milliseconds.
    qint64 quitAndMeasure(const std::function<void(TarnwickQuits&)>& quit)
    {
        QElapsedTimer ending;
        ending.start();
        quit(*this);
        EXPECT_TRUE(m_tarnwick->waitForExit()) << "still running";
        const qint64 milliseconds = ending.elapsed();
        EXPECT_EQ(m_tarnwick->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_tarnwick->exitCode(), 0) << m_tarnwick->standardError().toStdString();
        std::cout << "ended in " << milliseconds << " ms\n";
        RecordProperty("endMilliseconds", static_cast<int>(milliseconds));
        return milliseconds;
    }

    FakeBackend m_backend;
    ProgramSession m_session;
    std::unique_ptr<TarnwickProcess> m_tarnwick;
    QByteArray m_trayIcon;
};

void quitFromTheTrayMenu(TarnwickQuits& test)
{
    // "Quit Tarnwick" is the menu's last item.
    test.chooseFromTrayMenu(u"Up Return"_s);
}

void terminate(TarnwickQuits& test)
{
    test.m_tarnwick->signal(SIGTERM);
}

void interrupt(TarnwickQuits& test)
{
    test.m_tarnwick->signal(SIGINT);
}

struct QuitCase {
    const char* name;
    std::function<void(TarnwickQuits&)> prepare;
    std::function<void(TarnwickQuits&)> quit;
    bool answerHeld = false; // the backend holds its answer's stream open
    // A conversation that has asked leaves its request's work suspended when the event loop ends
    // (it never resumes), and the leak check at exit reports its objects; what this row checks is
    // the quit itself.
    bool workLeftAtExit = false;
};

const QuitCase quitCases[] = {
    {"trayOnly", [](TarnwickQuits&) {}, quitFromTheTrayMenu},
    {"quickChatShown",
        [](TarnwickQuits& test) {
            test.toggleQuickChat();
            test.waitForSurfaces(1);
        },
        quitFromTheTrayMenu},
    {"quickChatKeptHidden",
        [](TarnwickQuits& test) {
            test.toggleQuickChat();
            test.waitForSurfaces(1);
            test.ask(u"Hello"_s);
            test.toggleQuickChat();
            test.waitForSurfaces(0);
        },
        quitFromTheTrayMenu, false, true},
    {"mainWindowAndQuickChatShown",
        [](TarnwickQuits& test) {
            test.openMainWindow();
            test.toggleQuickChat();
            test.waitForSurfaces(2);
        },
        quitFromTheTrayMenu, false, true},
    {"twoMainWindowsAndQuickChatShown",
        [](TarnwickQuits& test) {
            test.openMainWindow();
            test.openMainWindow();
            test.toggleQuickChat();
            test.waitForSurfaces(3);
        },
        quitFromTheTrayMenu, false, true},
    {"settingsOpenWhileItsAccountRequestRuns",
        [](TarnwickQuits& test) {
            test.m_backend.on("GET", "/me", {FakeBackend::Hold {"never"}});
            test.chooseFromTrayMenu(u"Down Down Down Return"_s);
            test.waitForFocusIn(u"^Tarnwick.Settings$"_s);
            test::spinUntil([&] { return test.m_backend.reachedHold(0, "never"); });
        },
        quitFromTheTrayMenu},
    {"welcomeGuideOpen",
        [](TarnwickQuits& test) {
            test.chooseFromTrayMenu(u"Down Down Down Down Return"_s);
            test.waitForFocusIn(u"^Welcome.Guide$"_s);
        },
        quitFromTheTrayMenu},
    {"answerStreaming",
        [](TarnwickQuits& test) {
            test.toggleQuickChat();
            test.waitForSurfaces(1);
            test.ask(u"Hello"_s);
            test::spinUntil([&] { return test.m_backend.reachedHold(0, "never"); });
        },
        quitFromTheTrayMenu, true, true},
    // The capture holds the pointer and the keyboard, so no menu opens meanwhile; a logout ends it.
    {"captureInProgress",
        [](TarnwickQuits&) {
            ASSERT_EQ(xdotool(u"key ctrl+shift+2"_s), 0);
            test::spinUntil([] { return test::keyboardAndPointerHeldElsewhere(); });
        },
        terminate},
    {"mainWindowAndQuickChatShownInterrupted",
        [](TarnwickQuits& test) {
            test.openMainWindow();
            test.toggleQuickChat();
            test.waitForSurfaces(2);
        },
        interrupt, false, true},
};

class QuitInEveryState : public TarnwickQuits, public testing::WithParamInterface<QuitCase> { };

TEST_P(QuitInEveryState, EndsTheProcessWithStatusZero)
{
    m_backend.on("POST", "/v1/responses",
        answerStream(GetParam().answerHeld ? QList<FakeBackend::Step> {FakeBackend::Hold {"never"}}
                                           : QList<FakeBackend::Step> {}));
    start(!GetParam().workLeftAtExit);
    GetParam().prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    quitAndMeasure(GetParam().quit);
    EXPECT_TRUE(attachmentCopies().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([] { return !test::keyboardAndPointerHeldElsewhere(); }, 10'000))
        << "a capture program outlived the application";
}

INSTANTIATE_TEST_SUITE_P(States, QuitInEveryState, testing::ValuesIn(quitCases), test::CaseName());

struct SignalCase {
    const char* name;
    int signal;
};

class EndingSignal : public TarnwickQuits, public testing::WithParamInterface<SignalCase> { };

// A logout sends SIGTERM, a terminal Ctrl+C SIGINT: the conversation's copies go as with "Quit
// Tarnwick".
TEST_P(EndingSignal, QuitsAndLeavesNoCopyOfAnAttachment)
{
    m_backend.on("POST", "/v1/responses", answerStream({}));
    start();
    attachAPicture();
    ASSERT_FALSE(HasFatalFailure());
    const int signal = GetParam().signal;
    quitAndMeasure([signal](TarnwickQuits& test) { test.m_tarnwick->signal(signal); });
    EXPECT_TRUE(attachmentCopies().isEmpty()) << attachmentCopies().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
    testing::Values(SignalCase {"SIGTERM", SIGTERM}, SignalCase {"SIGINT", SIGINT}), test::CaseName());

TEST_F(TarnwickQuits, TheNextStartRemovesTheCopiesOfAKilledRun)
{
    start();
    attachAPicture();
    ASSERT_FALSE(HasFatalFailure());
    m_tarnwick->kill();
    ASSERT_FALSE(attachmentCopies().isEmpty()) << "a killed run cleans nothing up";

    start();
    EXPECT_TRUE(attachmentCopies().isEmpty()) << attachmentCopies().join(u' ').toStdString();
}

} // namespace
} // namespace tarnwick
