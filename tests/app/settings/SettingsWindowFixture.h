#pragma once

#include "app/settings/SettingsWindowController.h"
#include "model/TarnwickSettingsStore.h"
#include "platform/autostart/LoginItemManaging.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick {

// Readable failure messages for whole settings values.
void PrintTo(const TarnwickSettings& settings, std::ostream* out);

} // namespace tarnwick

namespace tarnwick::test {

// A login item in memory; it refuses every change while `refuse` is set.
class FakeLoginItem final : public LoginItemManaging {
public:
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override;

    bool enabled = false;
    bool refuse = false;
    QList<bool> requests;
};

// A settings window over a throw-away settings file, with the login item, the browser and quitting
// recorded instead of done.
class SettingsWindowFixture {
public:
    SettingsWindowFixture();
    virtual ~SettingsWindowFixture();

    void makeController(TarnwickAccountServicing& accountService, std::function<AppConfig()> config,
        std::shared_ptr<LoginItemManaging> loginItem = nullptr);
    // Shows the window and waits until it is the active window.
    void showAndActivate();

    template <typename T> T* find(const char* objectName) const
    {
        T* child = controller->window()->findChild<T*>(QString::fromUtf8(objectName));
        EXPECT_NE(child, nullptr) << objectName;
        return child;
    }

    // Lets queued deliveries (the did-change reload) run.
    static void settle();

    QTemporaryDir folder;
    // Made with the fixture; the private folder is not.
    QString desktop;
    QString privateFolder;
    TarnwickSettingsStore settingsStore;
    int didChangeCount = 0;
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    QList<QUrl> openedURLs;
    bool openSucceeds = true;
    int quitCount = 0;
    std::unique_ptr<SettingsWindowController> controller;
};

} // namespace tarnwick::test
