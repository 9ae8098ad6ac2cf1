// Streams one answer of 1 MB in 100,000 deltas from the fake backend through a view model whose
// onChange keeps the answer as the answer view does, and prints the engine's CPU time per delta (the
// GUI thread's, outside onChange; the median of the thousand deltas after the first 10 kB and of the
// last thousand): a cost that grows with the answer's length shows as a ratio above 1.
#include "backend/TarnwickAccountService.h"
#include "chat/ChatViewModel.h"
#include "model/TarnwickSettingsStore.h"
#include "support/FakeBackend.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tarnwick;

namespace {

constexpr int deltaCount = 100'000;
constexpr int window = 1'000;
// The window at 10 kB of answer begins after this many deltas of ten characters.
constexpr int earlyStart = 1'000;

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

test::FakeBackend::Script longAnswer()
{
    test::FakeBackend::Script script {test::FakeBackend::eventStreamHead()};
    for (int index = 0; index < deltaCount; ++index) {
        // Ten characters per delta: 1 MB in all.
        const QByteArray text = QByteArray::number(index).rightJustified(9, '0') + ' ';
        script.append(test::FakeBackend::event(R"({"type":"response.output_text.delta","delta":")" + text + R"("})"));
    }
    script.append(test::FakeBackend::event(
        R"({"type":"response.completed","response":{"usage":{"input_tokens":10,"input_tokens_details":{"cached_tokens":0}}}})"));
    return script;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    TarnwickSettingsStore settingsStore(folder.filePath(u"Tarnwick.conf"_s));

    // The server runs on its own thread so that its work is not counted as the engine's.
    QThread serverThread;
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    serverThread.start();
    std::unique_ptr<test::FakeBackend> backend;
    QMetaObject::invokeMethod(
        &serverContext,
        [&backend] {
            backend = std::make_unique<test::FakeBackend>();
            backend->on("POST", "/v1/responses", longAnswer());
        },
        Qt::BlockingQueuedConnection);
    const AppConfig config {backend->baseURL(), u"dev-token"_s};

    auto viewModel = ChatViewModel::create(config,
        ChatViewModel::Services {
            .settingsStore = settingsStore,
            .accountService = TarnwickAccountService::shared(),
            .loadConfig = [config] { return config; },
        });
    qsizetype published = 0;
    QString shown;
    // The CPU time spent outside onChange when the answer had grown by each delta.
    double outside = 0;
    double leftOnChange = threadCpuSeconds();
    std::vector<double> engineAtDelta;
    engineAtDelta.reserve(deltaCount);
    viewModel->onChange = [&, raw = viewModel.get()] {
        const double entered = threadCpuSeconds();
        outside += entered - leftOnChange;
        ++published;
        const std::optional<ConversationSession>& session = raw->state().session;
        const ConversationMessage* last
            = session && !session->messages.isEmpty() ? &session->messages.constLast() : nullptr;
        if (last && last->role == ConversationRole::assistant && last->text.size() > shown.size()) {
            // The answer view keeps a copy of its own that grows by what was added (its check that
            // the text goes on from the copy is the view's work, not the engine's).
            shown.append(QStringView(last->text).sliced(shown.size()));
            engineAtDelta.push_back(outside);
        }
        leftOnChange = threadCpuSeconds();
    };

    viewModel->perform(ChatViewActions::StartNewChat {});
    viewModel->setInputText(u"Write a long answer."_s);
    viewModel->sendCurrentInput();
    while (viewModel->state().isBusy)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QMetaObject::invokeMethod(
        &serverContext, [&backend] { backend.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();

    if (engineAtDelta.size() < deltaCount) {
        std::printf("the answer ended after %zu deltas: %s\n", engineAtDelta.size(),
            viewModel->state().errorMessage.value_or(u"no error"_s).toStdString().c_str());
        return 1;
    }
    // The median delta of the window: a machine busy with other work lengthens a few of them a lot.
    const auto perDelta = [](const std::vector<double>& cpu, int start) {
        std::array<double, window> costs {};
        for (std::size_t index = 0; index < costs.size(); ++index)
            costs[index]
                = cpu[static_cast<std::size_t>(start) + index + 1] - cpu[static_cast<std::size_t>(start) + index];
        std::nth_element(costs.begin(), costs.begin() + window / 2, costs.end());
        return costs[window / 2] * 1e6;
    };
    const double early = perDelta(engineAtDelta, earlyStart);
    const double late = perDelta(engineAtDelta, deltaCount - window - 1);
    std::printf("%d deltas, %lld characters, %lld onChange calls\n", deltaCount, static_cast<long long>(shown.size()),
        static_cast<long long>(published));
    std::printf("  engine CPU per delta: at 10 kB %.2f us, at 1 MB %.2f us (ratio %.2f, goal at most 1.2)\n", early,
        late, late / early);
    return 0;
}
