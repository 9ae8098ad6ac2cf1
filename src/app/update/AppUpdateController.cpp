/*
 * Runs one update check at a time and hands its result to the presenter. Triggering the menu item
 * starts a coroutine that holds its own copies of what it needs and reaches back to the controller
 * only once the check has ended without a stop. Destroying the controller requests that stop, so
 * the coroutine may outlive it.
 */
#include "app/update/AppUpdateController.h"

#include "app/update/UpdateCheckMessage.h"
#include "support/CancellationError.h"

#include <QAction>
#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkAccessManager>

namespace tarnwick {
namespace {

void showInMessageBox(const UpdateCheckResult& result, const QString& installedVersion)
{
    QMessageBox* box = makeUpdateCheckMessageBox(
        updateCheckMessage(result, installedVersion), [](const QUrl& page) { QDesktopServices::openUrl(page); });
    box->show();
    box->raise();
    box->activateWindow();
}

} // namespace

AppUpdateController::AppUpdateController(UpdateSource source, QString installedVersion, Presenter present)
    : m_source(std::move(source)),
      m_installedVersion(std::move(installedVersion)),
      m_present(std::move(present)),
      m_network(std::make_shared<QNetworkAccessManager>())
{
    // The fallback captures a copy of the version, not the controller.
    if (!m_present) {
        m_present
            = [version = m_installedVersion](const UpdateCheckResult& result) { showInMessageBox(result, version); };
    }
}

AppUpdateController::~AppUpdateController()
{
    // A running check ends at once and no longer touches this controller.
    m_stop.request_stop();
}

void AppUpdateController::configureCheckForUpdatesMenuItem(QAction& item)
{
    item.setEnabled(true);
    connect(&item, &QAction::triggered, this, &AppUpdateController::checkForUpdates);
}

void AppUpdateController::checkForUpdates()
{
    if (m_checking)
        return;
    m_checking = true;
    runCheck(this, m_network, m_source, m_installedVersion, m_stop.get_token());
}

// Static with by-value parameters: the coroutine frame keeps the network manager and the stop
// token alive, so `controller` is the one argument that can dangle.
QCoro::Task<void> AppUpdateController::runCheck(AppUpdateController* controller,
    std::shared_ptr<QNetworkAccessManager> network, UpdateSource source, QString installedVersion,
    std::stop_token token)
{
    UpdateCheckResult result;
    const QVersionNumber installed = QVersionNumber::fromString(installedVersion);
    try {
        result = co_await tarnwick::checkForUpdates(network.get(), std::move(source), installed, token);
    } catch (const CancellationError&) {
        co_return;
    }
    // A stop can also come after the check has finished; `controller` may be gone by then.
    if (token.stop_requested())
        co_return;
    // Cleared before presenting, so the presenter can start another check.
    controller->m_checking = false;
    controller->m_present(result);
}

} // namespace tarnwick
