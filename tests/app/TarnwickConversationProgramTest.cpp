// The real tarnwick program on the session's X server, its shortcuts pressed with xdotool, its real
// capture program driven by a drag, and its answers from the fake backend on loopback.
#include "app/TarnwickProcess.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/Xdotool.h"

#include "CaptureProgram.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::FakeBackend;
using test::ProgramSession;
using test::TarnwickProcess;
using test::xdotool;
using test::xdotoolOutput;

// Scripts one reply as a server-sent event stream: the head, a created event, the whole text in a
// single delta, then the completed event that ends the answer. The text is pasted into the JSON as
// it stands, so it must hold no quotes, backslashes or line breaks.
FakeBackend::Script answerStream(const QByteArray& text)
{
    return {FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.created"})"),
        FakeBackend::event(R"({"type":"response.output_text.delta","delta":")" + text + R"("})"),
        FakeBackend::event(R"({"type":"response.completed","response":{}})")};
}

// Starts the program against the fake backend and tells its conversation windows from its tray
// icon by window id. Members are destroyed in reverse order, so the program is killed before its
// session folders and the backend go away.
class TarnwickConversations : public testing::Test {
protected:
    void SetUp() override { m_backend.on("POST", "/v1/responses", answerStream("It is a test pattern.")); }

    // Each test calls this itself rather than SetUp, since one of them starts the program from
    // another path.
    void start(const QString& program = TarnwickProcess::builtProgram())
    {
        QProcessEnvironment environment = m_session.environment();
        environment.insert(u"TARNWICK_API_BASE_URL"_s, m_backend.baseURL().toString());
        environment.insert(u"TARNWICK_ACCESS_TOKEN"_s, u"dev-token"_s);
        m_tarnwick = std::make_unique<TarnwickProcess>(environment, program);
        ASSERT_TRUE(m_tarnwick->waitUntilInTray()) << m_tarnwick->standardError().toStdString();
        // Taken before a shortcut is pressed, while the tray icon is what the program shows;
        // surfaces() subtracts these ids later.
        m_trayWindows = windows();
    }

    // The program's visible windows, by their X window ids.
    QStringList windows() const { return m_tarnwick->visibleWindows(); }

    // Its conversation windows: all but the tray icon's.
    QStringList surfaces() const
    {
        QStringList found = windows();
        for (const QString& tray : m_trayWindows)
            found.removeAll(tray);
        return found;
    }

    QString waitForOneSurface() const
    {
        // front() needs a list that is not empty, so the wait has to come first.
        test::spinUntil([this] { return surfaces().size() == 1; });
        return surfaces().front();
    }

    // The window's frame as "x,y wxh".
    static QString geometryOf(const QString& window)
    {
        // For a window at 525,418 the two patterns give "525,418 390x470". When the window is gone
        // nothing matches and the result is a bare ", ", which equals no expected frame, so a
        // caller that polls goes on waiting.
        const QString shown = QString::fromLatin1(xdotoolOutput(u"getwindowgeometry "_s + window));
        const QRegularExpressionMatch position = QRegularExpression(u"Position: (\\d+),(\\d+)"_s).match(shown);
        const QRegularExpressionMatch size = QRegularExpression(u"Geometry: (\\d+x\\d+)"_s).match(shown);
        return position.captured(1) + u',' + position.captured(2) + u' ' + size.captured(1);
    }

    // Whether the window comes to rest at that frame once its presentation is over.
    static bool settlesAt(const QString& window, const QString& frame)
    {
        // The frame is read anew on each poll, because the window may still be moving. On failure
        // the last frame is reported here, in addition to the caller's own expectation.
        const bool settled = QTest::qWaitFor([&] { return geometryOf(window) == frame; }, 10'000);
        if (!settled)
            ADD_FAILURE() << "at " << geometryOf(window).toStdString();
        return settled;
    }

    // Types into whatever has the keyboard focus and sends it; waits until the backend has it.
    void ask(const QString& word)
    {
        // Counted before typing, so that a request arriving quickly is still seen as new. Once the
        // wait ends, requests().back() is the question just sent.
        const qsizetype before = m_backend.requests().size();
        ASSERT_EQ(xdotool(u"type --delay 10 "_s + word), 0);
        ASSERT_EQ(xdotool(u"key Return"_s), 0);
        test::spinUntil([&] { return m_backend.requests().size() > before; });
    }

    // The backend answers on this process's event loop or beside it for as long as the fixture
    // lives; its address is handed to the program in start().
    FakeBackend m_backend;
    ProgramSession m_session;
    std::unique_ptr<TarnwickProcess> m_tarnwick;
    QStringList m_trayWindows;
};

TEST_F(TarnwickConversations, QuickChatShortcutOpensTheOverlayToAskIn)
{
    start();
    // The expected frame below is centred on x = 525 + 390 / 2 = 720, not on the pointer's 700: a
    // Quick Chat does not open around the pointer.
    ASSERT_EQ(xdotool(u"mousemove 700 400"_s), 0);
    ASSERT_EQ(xdotool(u"key ctrl+shift+space"_s), 0);
    const QString overlay = waitForOneSurface();
    EXPECT_TRUE(settlesAt(overlay, u"525,418 390x470"_s)) << "bottom centre of the screen";

    ask(u"Hello"_s);
    EXPECT_TRUE(m_backend.requests().back().body.contains("Hello"));

    // The same shortcut that opened the overlay also closes it.
    ASSERT_EQ(xdotool(u"key ctrl+shift+space"_s), 0);
    test::spinUntil([this] { return surfaces().isEmpty(); });
}

TEST_F(TarnwickConversations, CaptureShortcutOpensTheOverlayOnTheCapturedRegion)
{
    start();
    ASSERT_EQ(xdotool(u"key ctrl+shift+2"_s), 0);
    // The drag must wait until the capture program holds the keyboard and pointer; sent earlier,
    // it would go to whatever lies under the pointer.
    test::spinUntil([] { return test::keyboardAndPointerHeldElsewhere(); });
    ASSERT_EQ(xdotool(test::dragCommands({400, 300}, {600, 450})), 0);
    const QString overlay = waitForOneSurface();
    // The drag ends at 600,450, and the frame's centre is 405 + 195 = 600 and 215 + 235 = 450.
    EXPECT_TRUE(settlesAt(overlay, u"405,215 390x470"_s)) << "centred where the drag ended";

    ask(u"Explain"_s);
    const QByteArray body = m_backend.requests().back().body;
    EXPECT_TRUE(body.contains("Explain"));
    EXPECT_TRUE(body.contains("input_image"));

    ASSERT_EQ(xdotool(u"key ctrl+o"_s), 0);
    // One window is open before the key takes effect too, so the count alone would pass at once;
    // the overlay's id must also have gone.
    test::spinUntil([&] { return !surfaces().contains(overlay) && surfaces().size() == 1; });
    ASSERT_EQ(xdotool(u"key ctrl+w"_s), 0);
    test::spinUntil([this] { return surfaces().isEmpty(); });
}

TEST_F(TarnwickConversations, WithoutItsCaptureProgramTheCaptureShortcutStillShowsWhatWentWrong)
{
    // The program alone in a folder of its own, without the capture program beside it.
    const QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"bin"_s));
    const QString program = folder.filePath(u"bin/tarnwick"_s);
    // A hard link, not a symbolic one: a symbolic link would resolve to the build folder, where
    // the capture program may lie beside it. Both paths must be on one file system for link() to
    // succeed.
    ASSERT_EQ(
        ::link(QFile::encodeName(TarnwickProcess::builtProgram()).constData(), QFile::encodeName(program).constData()),
        0);
    start(program);
    ASSERT_EQ(xdotool(u"mousemove 700 400"_s), 0);

    ASSERT_EQ(xdotool(u"key ctrl+shift+2"_s), 0);
    const QString overlay = waitForOneSurface();
    // The same frame as in the Quick Chat test.
    EXPECT_TRUE(settlesAt(overlay, u"525,418 390x470"_s)) << "bottom centre, as a new Quick Chat";
    ASSERT_EQ(xdotool(u"key Escape"_s), 0);
    test::spinUntil([this] { return surfaces().isEmpty(); });
}

} // namespace
} // namespace tarnwick
