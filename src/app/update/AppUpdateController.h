#pragma once

#include "app/update/TarnwickUpdateControlling.h"
#include "app/update/UpdateCheck.h"

#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>

class QNetworkAccessManager;

namespace tarnwick {

// Checks the signed update feed when asked and shows the result. Never downloads or runs anything.
class AppUpdateController final : public QObject, public TarnwickUpdateControlling {
public:
    using Presenter = std::function<void(const UpdateCheckResult&)>;

    // `present` shows each result; by default in a message box whose "Download" button opens the
    // download page in the browser.
    AppUpdateController(UpdateSource source, QString installedVersion, Presenter present = {});
    ~AppUpdateController() override;

    void configureCheckForUpdatesMenuItem(QAction& item) override;

    // Starts a check unless one is running.
    void checkForUpdates();
    bool isChecking() const { return m_checking; }

private:
    static QCoro::Task<void> runCheck(AppUpdateController* controller, std::shared_ptr<QNetworkAccessManager> network,
        UpdateSource source, QString installedVersion, std::stop_token token);

    UpdateSource m_source;
    QString m_installedVersion;
    Presenter m_present;
    std::shared_ptr<QNetworkAccessManager> m_network;
    std::stop_source m_stop;
    bool m_checking = false;
};

} // namespace tarnwick
