// Prints how long the transcript takes from a change of the conversation to the painted window:
// while a 20 kB answer streams in 100-character steps below 20 (and, to compare, 2) finished
// answers of about 5 kB with tables and code, with the process's resident memory; from sending a
// question to the first paint below 2, 10 and 40 such answers; and the processor time of each of 50
// answers streamed one after another into one conversation. The answers hold no math, so the math
// engine never starts.
#include "ProcessFigures.h"
#include "chat/ChatViewState.h"
#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/transcript/ConversationTranscriptView.h"
#include "markdown/rendering/MarkdownServices.h"
#include "platform/desktop/FileOpening.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tarnwick;
using tarnwick::bench::median;
using tarnwick::bench::residentMegabytes;

namespace {

// Counts the window's paints: an update request is done when notify() returns.
class PaintCountingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool paint = event->type() == QEvent::UpdateRequest && receiver == watched;
        const bool result = QApplication::notify(receiver, event);
        if (paint)
            ++paints;
        return result;
    }

    QObject* watched = nullptr;
    int paints = 0;
};

class NoFiles final : public FileOpening {
public:
    void open(const QUrl&) override { }
    void showInFolder(const QUrl&) override { }
};

// An answer of about `length` characters: prose, lists, tables and fenced code, no math.
QString answer(qsizetype length, int seed)
{
    const QString sections[] = {
        u"## Part %1\n\nThe service keeps **state** between calls and returns *early* when the input is empty; see "
        u"the [reference](https://example.com/docs) for `details` about the edge cases and the limits.\n\n"_s,
        u"```python\ndef part_%1(values):\n    total = 0\n    for value in values:\n        total += value * 2\n"
        u"    return total\n```\n\n"_s,
        u"1. check the input %1\n2. compute the result\n3. report it\n\n- [ ] follow-up %1\n- [x] done\n\n"_s,
        u"| key | value | note |\n|-----|------:|------|\n| %1 | 12 | ok |\n| next | 345 | fine |\n| last | 6 | - |\n\n"_s,
    };
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += sections[i % 4].arg(seed * 100 + i);
    return text;
}

struct Run {
    std::vector<double> milliseconds;
    std::vector<double> renderMilliseconds;
    double memoryBefore = 0;
    double memoryAfter = 0;
};

bool awaitsResources(const ConversationTranscriptView& transcript)
{
    for (const QWidget* row : transcript.rows()) {
        for (const auto* view : row->findChildren<AssistantMarkdownContentView*>()) {
            if (view->awaitsResources())
                return true;
        }
    }
    return false;
}

// Lets the event loop run for `milliseconds`, sleeping while nothing happens.
void runEventLoop(int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// Until every finished answer has its highlighting (20 s at most).
void settle(const ConversationTranscriptView& transcript)
{
    QElapsedTimer waited;
    waited.start();
    while (awaitsResources(transcript) && waited.elapsed() < 20'000)
        runEventLoop(20);
    runEventLoop(100);
}

// A main window's transcript shown in the offscreen window, its paints counted.
class ShownTranscript {
public:
    ShownTranscript(PaintCountingApplication& app, const MarkdownServices& services)
        : m_app(app),
          m_transcript(new ConversationTranscriptView(ConversationTranscriptView::mainWindowTopInset,
              ConversationTranscriptView::Services {services, std::make_shared<NoFiles>(), [] { return true; }}))
    {
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_transcript);
        m_window.resize(390, 470);
        m_window.show();
        // The widgets' repaint manager asks the top-level widget to paint.
        m_app.watched = &m_window;
        m_state.session = ConversationSession {};
        m_state.session->id = QUuid::createUuid();
    }
    ~ShownTranscript() { m_app.watched = nullptr; }

    ChatViewState& state() { return m_state; }
    ConversationTranscriptView& transcript() { return *m_transcript; }

    void addMessage(ConversationRole role, const QString& text)
    {
        m_state.session->messages.append({QUuid::createUuid(), role, text, std::nullopt, std::nullopt});
    }

    // Renders the state as the conversation view does, in a later turn of the event loop, and
    // waits for the window's paint; the milliseconds from the change to the paint, and those of
    // the render alone.
    std::pair<double, double> renderToPaint()
    {
        double renderMs = 0;
        const int paintsBefore = m_app.paints;
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(
            m_transcript,
            [this, &renderMs] {
                QElapsedTimer render;
                render.start();
                m_transcript->rebuildMessages(m_state, 13);
                renderMs = static_cast<double>(render.nsecsElapsed()) / 1e6;
            },
            Qt::QueuedConnection);
        while (m_app.paints == paintsBefore && clock.elapsed() < 5'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        return {static_cast<double>(clock.nsecsElapsed()) / 1e6, renderMs};
    }

private:
    PaintCountingApplication& m_app;
    MainWindowBackgroundView m_window;
    ConversationTranscriptView* m_transcript;
    ChatViewState m_state;
};

Run stream(PaintCountingApplication& app, const MarkdownServices& services, int earlierAnswers)
{
    ShownTranscript shown(app, services);
    for (int index = 0; index < earlierAnswers; ++index) {
        shown.addMessage(ConversationRole::user, u"Question %1"_s.arg(index));
        shown.addMessage(ConversationRole::assistant, answer(5'000, index));
    }
    shown.addMessage(ConversationRole::user, u"And the long one?"_s);
    shown.addMessage(ConversationRole::assistant, QString());
    shown.transcript().rebuildMessages(shown.state(), 13);
    settle(shown.transcript());

    Run run;
    run.memoryBefore = residentMegabytes();
    const QString streamed = answer(20'000, 99);
    for (qsizetype length = 100; length < streamed.size() + 100; length += 100) {
        shown.state().session->messages.last().text = streamed.left(length);
        const auto [paintedMs, renderMs] = shown.renderToPaint();
        run.milliseconds.push_back(paintedMs);
        run.renderMilliseconds.push_back(renderMs);
        // Deltas arrive apart; highlighting that lands between them is the answer view's own work.
        runEventLoop(15);
    }
    run.memoryAfter = residentMegabytes();
    return run;
}

// The median time from sending a question below `earlierAnswers` finished answers to the first
// paint: the question and an answer that has only its activity yet join the transcript.
double sendToPaint(PaintCountingApplication& app, const MarkdownServices& services, int earlierAnswers)
{
    ShownTranscript shown(app, services);
    for (int index = 0; index < earlierAnswers; ++index) {
        shown.addMessage(ConversationRole::user, u"Question %1"_s.arg(index));
        shown.addMessage(ConversationRole::assistant, answer(5'000, index));
    }
    shown.transcript().rebuildMessages(shown.state(), 13);
    settle(shown.transcript());
    std::vector<double> sends;
    for (int send = 0; send < 7; ++send) {
        shown.addMessage(ConversationRole::user, u"One more question"_s);
        shown.addMessage(ConversationRole::assistant, QString());
        shown.state().assistantActivities.insert(shown.state().session->messages.last().id, {u"Thinking"_s});
        sends.push_back(shown.renderToPaint().first);
        // The answer ends before the next question.
        shown.state().assistantActivities.clear();
        shown.state().session->messages.last().text = answer(5'000, 1000 + send);
        shown.renderToPaint();
        settle(shown.transcript());
    }
    return median(sends);
}

double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The processor seconds of each of `answers` answers of about 5 kB streamed in 100-character steps
// into one conversation, one after another.
std::vector<double> processorPerAnswer(PaintCountingApplication& app, const MarkdownServices& services, int answers)
{
    ShownTranscript shown(app, services);
    std::vector<double> seconds;
    for (int index = 0; index < answers; ++index) {
        const double start = processorSeconds();
        shown.addMessage(ConversationRole::user, u"Question %1"_s.arg(index));
        shown.addMessage(ConversationRole::assistant, QString());
        shown.state().respondingMessageID = shown.state().session->messages.last().id;
        const QString streamed = answer(5'000, 2000 + index);
        for (qsizetype length = 100; length < streamed.size() + 100; length += 100) {
            shown.state().session->messages.last().text = streamed.left(length);
            shown.renderToPaint();
            runEventLoop(2);
        }
        shown.state().respondingMessageID.reset();
        shown.transcript().rebuildMessages(shown.state(), 13);
        settle(shown.transcript());
        seconds.push_back(processorSeconds() - start);
    }
    return seconds;
}

void report(const char* title, const Run& run)
{
    std::printf("%s: %zu updates, change to painted: median %.2f ms, worst %.2f ms (of which the render: median "
                "%.2f ms); resident %.0f MB before, %.0f MB after\n",
        title, run.milliseconds.size(), median(run.milliseconds),
        *std::max_element(run.milliseconds.begin(), run.milliseconds.end()), median(run.renderMilliseconds),
        run.memoryBefore, run.memoryAfter);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PaintCountingApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("resident at start: %.0f MB\n", residentMegabytes());
    const MarkdownServices services
        = MarkdownServices::make(QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/tarnwick"_s));
    const Run twenty = stream(app, services, 20);
    report("20 earlier answers", twenty);
    const Run two = stream(app, services, 2);
    report(" 2 earlier answers", two);
    std::printf("median with 20 over median with 2: %.2f\n", median(twenty.milliseconds) / median(two.milliseconds));

    std::printf("send to first paint (median of 7 sends):\n");
    double sendWithTwo = 0;
    for (const int earlier : {2, 10, 40}) {
        const double ms = sendToPaint(app, services, earlier);
        if (earlier == 2)
            sendWithTwo = ms;
        std::printf("  below %2d answers: %6.2f ms (%.2fx the time below 2)\n", earlier, ms, ms / sendWithTwo);
    }

    const std::vector<double> perAnswer = processorPerAnswer(app, services, 50);
    // Medians of five answers around the 10th and the 50th.
    const double tenth = median({perAnswer.begin() + 7, perAnswer.begin() + 12});
    const double fiftieth = median({perAnswer.end() - 5, perAnswer.end()});
    std::printf("processor time per 5 kB answer streamed into one conversation: %.0f ms around the 10th, %.0f ms "
                "around the 50th (%.2fx)\n",
        tenth * 1000, fiftieth * 1000, fiftieth / tenth);
    return 0;
}
