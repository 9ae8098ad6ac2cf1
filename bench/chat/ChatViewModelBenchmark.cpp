// Streams one answer of about 100 kB in 20,000 deltas from the fake backend through a view model
// whose onChange only counts, and prints the GUI thread's CPU time per delta for the first and the
// last thousand deltas: a cost that grows with the answer's length shows as a ratio above 1.
#include "backend/TarnwickAccountService.h"
#include "chat/ChatViewModel.h"
#include "model/TarnwickSettingsStore.h"
#include "support/FakeBackend.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tarnwick;

namespace {

constexpr int deltaCount = 20'000;
constexpr int window = 1'000;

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
        // Five bytes per delta: about 100 kB in all.
        const QByteArray text = QByteArray::number(index % 10'000).rightJustified(4, '0') + ' ';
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
    qsizetype answerLength = 0;
    // The CPU time when the answer's text had grown by each delta; the first entry is the send.
    std::vector<double> cpuAtDelta {0};
    cpuAtDelta.reserve(deltaCount + 1);
    viewModel->onChange = [&published, &answerLength, &cpuAtDelta, raw = viewModel.get()] {
        ++published;
        const std::optional<ConversationSession>& session = raw->state().session;
        if (!session || session->messages.isEmpty())
            return;
        const ConversationMessage& last = session->messages.constLast();
        if (last.role == ConversationRole::assistant && last.text.size() > answerLength) {
            answerLength = last.text.size();
            cpuAtDelta.push_back(threadCpuSeconds());
        }
    };

    viewModel->perform(ChatViewActions::StartNewChat {});
    viewModel->setInputText(u"Write a long answer."_s);
    cpuAtDelta.front() = threadCpuSeconds();
    viewModel->sendCurrentInput();
    while (viewModel->state().isBusy)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QMetaObject::invokeMethod(
        &serverContext, [&backend] { backend.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();

    if (cpuAtDelta.size() < deltaCount + 1) {
        std::printf("the answer ended after %zu deltas: %s\n", cpuAtDelta.size() - 1,
            viewModel->state().errorMessage.value_or(u"no error"_s).toStdString().c_str());
        return 1;
    }
    // From the first delta on, so that the request's start-up is not counted.
    const double first = (cpuAtDelta[window + 1] - cpuAtDelta[1]) / window;
    const double last = (cpuAtDelta[deltaCount] - cpuAtDelta[deltaCount - window]) / window;
    std::printf("%d deltas, %lld characters, %lld onChange calls\n", deltaCount, static_cast<long long>(answerLength),
        static_cast<long long>(published));
    std::printf("  CPU per delta: first thousand %.1f us, last thousand %.1f us (ratio %.2f, goal at most 2)\n",
        first * 1e6, last * 1e6, last / first);
    return 0;
}
