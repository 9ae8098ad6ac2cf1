#pragma once

#include "app/settings/AccountFlow.h"
#include "app/settings/ErrorRow.h"
#include "backend/TarnwickAccountStatus.h"
#include "model/AppConfig.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <stop_token>

class QProgressBar;
class QPushButton;
class QWidget;

namespace tarnwick {

class ElidedLabel;

// The settings window's account rows: the plan with the one account action, the token usage with
// its bar, and an error row. At most one account task runs; a newer task cancels an older one and
// the older one's result is dropped.
class SettingsAccountSection final : public QObject {
    Q_OBJECT

public:
    struct Services {
        // Must outlive the section and its tasks.
        TarnwickAccountServicing& accountService;
        // Loaded afresh for every task.
        std::function<AppConfig()> accountConfigProvider;
        OpenURL openURL;
    };

    explicit SettingsAccountSection(Services services, QObject* parent = nullptr);
    ~SettingsAccountSection() override;

    // The "Plan" and "Usage" rows and the error row, for the window's layout.
    QList<QWidget*> rows() const;

    // Fetches the account status, unless a task is running: that one ends with a fresh status
    // anyway, and a sign-in the user started in the browser must not be cancelled by it.
    void refreshAccountStatus();
    // The account button: sign in, upgrade or manage, by the last status.
    void accountActionClicked();
    // Cancels the running task; its result is dropped.
    void cancelAccountTask();
    // Cancels the running task and runs `ended` once every task begun has ended: at once when none
    // runs, else on a later turn of the event loop, when a cancelled task has unwound (or after a
    // short grace at the latest, should one not end).
    void endTasks(std::function<void()> ended);

private:
    struct RunningTask {
        std::stop_source stop;
        quint64 generation = 0;
    };

    static QCoro::Task<void> runTask(QPointer<SettingsAccountSection> guard, quint64 generation, AccountFlow flow,
        TarnwickAccountServicing* service, AppConfig config, OpenURL openURL, std::stop_token stop);
    void performAccountTask(const std::optional<QString>& actionTitle, AccountFlow flow);
    void finishTask(quint64 generation, std::optional<TarnwickAccountStatus> status, std::exception_ptr failure);
    void taskEnded();
    void runEnded();
    void showLoading();
    void updateAccountControls();

    Services m_services;
    ElidedLabel* m_planLabel;
    QPushButton* m_actionButton;
    ElidedLabel* m_usageLabel;
    QProgressBar* m_progress;
    ElidedLabel* m_remainingLabel;
    ErrorRow m_errorRow;
    QWidget* m_planRow;
    QWidget* m_usageRow;

    std::optional<TarnwickAccountStatus> m_accountStatus;
    std::optional<QString> m_accountErrorMessage;
    std::optional<RunningTask> m_task;
    quint64 m_generation = 0;
    // Tasks begun whose coroutines have not ended yet, cancelled ones included.
    int m_unfinishedTasks = 0;
    std::function<void()> m_onTasksEnded;
    QTimer m_endGrace;
};

} // namespace tarnwick
