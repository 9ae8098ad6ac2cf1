#pragma once

#include "FakeAccountService.h"
#include "FakeScreenshotTools.h"
#include "chat/ChatViewModel.h"
#include "model/TarnwickSettingsStore.h"
#include "support/FakeBackend.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace tarnwick::test {

// Every state a surface would have seen: one copy per onChange call.
class StateRecorder {
public:
    void attach(ChatViewModel& viewModel);

    qsizetype count() const { return m_states.size(); }
    const QList<ChatViewState>& states() const { return m_states; }
    // The values one field took, repeats in a row shown once.
    QStringList statusTexts() const;
    QStringList activityHeadlines(const QUuid& messageID) const;
    QStringList messageTexts(const QUuid& messageID) const;

private:
    QList<ChatViewState> m_states;
};

// A view model over a private settings file, the fake backend on loopback (with a development
// access token, so no keyring is involved), a fake screenshot program and a fake account service.
class ChatViewModelFixture : public ::testing::Test {
protected:
    ChatViewModelFixture();
    ~ChatViewModelFixture() override;
    // Waits until every view model made here is released, so no task outlives its test.
    void TearDown() override;

    // `screenshotTool` defaults to one that saves a small PNG.
    std::shared_ptr<ChatViewModel> makeViewModel(QString screenshotTool = {});
    // Types `text` and sends it.
    static void ask(ChatViewModel& viewModel, const QString& text);
    // The assistant message the running or last answer writes into.
    static std::optional<ConversationMessage> lastAssistantMessage(const ChatViewModel& viewModel);
    void waitUntilIdle(const ChatViewModel& viewModel) const;

    // An answer stream: one delta event per entry, then completion with the usage given.
    static FakeBackend::Script answer(const QList<QByteArray>& deltas, const QByteArray& usage = {});
    static FakeBackend::Body delta(const QByteArray& text);
    void onResponses(FakeBackend::Script script);
    QByteArray requestBody(qsizetype index) const;

    QString screenshotFolder() const { return m_folder.filePath(QStringLiteral("shots")); }
    QString desktopFolder() const { return m_folder.filePath(QStringLiteral("desktop")); }
    // Where screenshots go when no folder of the user's can take them.
    QString privateFolder() const { return m_folder.filePath(QStringLiteral("cache/Tarnwick/Screenshots")); }
    QString attachmentFolder() const { return m_folder.filePath(QStringLiteral("attachments")); }
    std::string usageOutput() const { return m_output.str(); }

    QTemporaryDir m_folder;
    TarnwickSettingsStore m_settingsStore;
    FakeBackend m_backend;
    // The backend the view models' configuration names, read at every send; m_backend's by default.
    QUrl m_serviceURL;
    // When set, what the view models load instead: say, the configuration of a real search.
    std::function<AppConfig()> m_configSource;
    FakeScreenshotTools m_tools;
    FakeAccountService m_account;
    StateRecorder m_recorder;
    std::ostringstream m_output;
    // The pages the view models opened, and whether opening succeeds.
    QList<QUrl> m_openedURLs;
    bool m_browserOpens = true;

private:
    QList<std::weak_ptr<ChatViewModel>> m_made;
};

} // namespace tarnwick::test
