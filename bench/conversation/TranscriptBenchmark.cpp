// Prints how long the transcript takes from a change of the conversation to the painted window
// while a 20 kB answer streams in 100-character steps below 20 (and, to compare, 2) finished
// answers of about 5 kB with tables and code, and the process's resident memory. The answers hold
// no math, so the math engine never starts.
#include "ProcessFigures.h"
#include "chat/ChatViewState.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/markdown/AssistantMarkdownContentView.h"
#include "conversation/markdown/MarkdownServices.h"
#include "conversation/transcript/ConversationTranscriptView.h"
#include "platform/desktop/FileOpening.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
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

Run stream(PaintCountingApplication& app, const MarkdownServices& services, int earlierAnswers)
{
    MainWindowBackgroundView window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* transcript = new ConversationTranscriptView(ConversationTranscriptView::mainWindowTopInset,
        ConversationTranscriptView::Services {services, std::make_shared<NoFiles>(), [] { return true; }});
    layout->addWidget(transcript);
    window.resize(390, 470);
    window.show();
    // The widgets' repaint manager asks the top-level widget to paint.
    app.watched = &window;

    ChatViewState state;
    state.session = ConversationSession {};
    state.session->id = QUuid::createUuid();
    for (int index = 0; index < earlierAnswers; ++index) {
        state.session->messages.append(
            {QUuid::createUuid(), ConversationRole::user, u"Question %1"_s.arg(index), std::nullopt, std::nullopt});
        state.session->messages.append(
            {QUuid::createUuid(), ConversationRole::assistant, answer(5'000, index), std::nullopt, std::nullopt});
    }
    state.session->messages.append(
        {QUuid::createUuid(), ConversationRole::user, u"And the long one?"_s, std::nullopt, std::nullopt});
    state.session->messages.append(
        {QUuid::createUuid(), ConversationRole::assistant, QString(), std::nullopt, std::nullopt});
    transcript->rebuildMessages(state, 13);
    settle(*transcript);

    Run run;
    run.memoryBefore = residentMegabytes();
    const QString streamed = answer(20'000, 99);
    QElapsedTimer clock;
    clock.start();
    for (qsizetype length = 100; length < streamed.size() + 100; length += 100) {
        state.session->messages.last().text = streamed.left(length);
        const int paintsBefore = app.paints;
        const qint64 changed = clock.nsecsElapsed();
        // As the conversation view renders: in a later turn of the event loop.
        QMetaObject::invokeMethod(
            transcript,
            [transcript, &state, &run] {
                QElapsedTimer render;
                render.start();
                transcript->rebuildMessages(state, 13);
                run.renderMilliseconds.push_back(static_cast<double>(render.nsecsElapsed()) / 1e6);
            },
            Qt::QueuedConnection);
        while (app.paints == paintsBefore && clock.nsecsElapsed() - changed < 5'000'000'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        run.milliseconds.push_back(static_cast<double>(clock.nsecsElapsed() - changed) / 1e6);
        // Deltas arrive apart; highlighting that lands between them is the answer view's own work.
        runEventLoop(15);
    }
    run.memoryAfter = residentMegabytes();
    app.watched = nullptr;
    return run;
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
    return 0;
}
