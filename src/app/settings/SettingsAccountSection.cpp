/*
 * Shows the account's plan and token usage and runs the account flows behind one button. Each flow
 * starts in performAccountTask(), runs as the coroutine runTask() and comes back through
 * finishTask(), which stores a status or an error and refreshes the controls. m_task holds the
 * current task alone, while m_unfinishedTasks also counts cancelled ones that are still unwinding.
 * endTasks() relies on that count to tell when its callback may run. A generation number ties a
 * result to the task that asked for it.
 */
#include "app/settings/SettingsAccountSection.h"

#include "app/settings/AccountPresentation.h"
#include "app/settings/ControlEdgeStyle.h"
#include "app/settings/ElidedLabel.h"
#include "app/settings/SettingsLayout.h"
#include "backend/TarnwickAccountAction.h"
#include "chat/ErrorDescription.h"
#include "support/CancellationError.h"
#include "support/RunCallback.h"

#include <QBoxLayout>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>
#include <utility>

namespace tarnwick {
namespace {

// How long ending the tasks waits for a cancelled one to unwind.
constexpr std::chrono::milliseconds endGrace {2000};

ElidedLabel* makeAccountLabel(
    int pixelSize, QFont::Weight weight, const QString& accessibilityLabel, const QString& objectName)
{
    auto* label = new ElidedLabel(1, Qt::ElideRight);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setAccessibleName(accessibilityLabel);
    label->setObjectName(objectName);
    return label;
}

} // namespace

// Builds the widgets and the two labelled rows, but fetches nothing: the rows show the loading
// texts and the button stays disabled until a refresh brings a status.
SettingsAccountSection::SettingsAccountSection(Services services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_planLabel(
          makeAccountLabel(13, QFont::Medium, QStringLiteral("Account plan"), QStringLiteral("accountPlanLabel"))),
      m_actionButton(new QPushButton(QStringLiteral("Sign in"))),
      m_usageLabel(
          makeAccountLabel(12, QFont::Normal, QStringLiteral("Token usage"), QStringLiteral("tokenUsageLabel"))),
      m_progress(new QProgressBar),
      m_remainingLabel(makeAccountLabel(
          11, QFont::Normal, QStringLiteral("Token remaining"), QStringLiteral("tokenRemainingLabel"))),
      m_errorRow(QStringLiteral("Account error"), QStringLiteral("accountErrorLabel"))
{
    m_actionButton->setObjectName(QStringLiteral("accountActionButton"));
    m_actionButton->setAccessibleName(QStringLiteral("Account action"));
    m_actionButton->setMinimumWidth(96);
    m_actionButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_actionButton, &QPushButton::clicked, this, &SettingsAccountSection::accountActionClicked);
    m_planLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_planRow
        = makeRow(QStringLiteral("Plan"), makeControlStrip({m_planLabel, m_actionButton}, 8), RowAlignment::centerY);

    m_progress->setObjectName(QStringLiteral("tokenProgressIndicator"));
    ControlEdgeStyle::apply(*m_progress);
    m_progress->setAccessibleName(QStringLiteral("Token usage progress"));
    // A percentage scale, matching the value updateAccountControls() sets from
    // tokenUsagePercent().
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(340, 8);
    m_remainingLabel->setColour(SemanticColour::secondaryLabel);
    auto* usage = new QWidget;
    auto* usageLayout = new QVBoxLayout(usage);
    usageLayout->setContentsMargins(0, 0, 0, 0);
    usageLayout->setSpacing(5);
    usageLayout->addWidget(m_usageLabel);
    usageLayout->addWidget(m_progress);
    usageLayout->addWidget(m_remainingLabel);
    m_usageRow = makeRow(QStringLiteral("Usage"), usage, RowAlignment::centerY);

    showLoading();
    m_actionButton->setEnabled(false);
    m_endGrace.setSingleShot(true);
    connect(&m_endGrace, &QTimer::timeout, this, &SettingsAccountSection::runEnded);
}

SettingsAccountSection::~SettingsAccountSection()
{
    // A suspended coroutine may outlive the section. It then finds its guard null and touches no
    // member.
    cancelAccountTask();
}

QList<QWidget*> SettingsAccountSection::rows() const
{
    return {m_planRow, m_usageRow, m_errorRow.row()};
}

void SettingsAccountSection::refreshAccountStatus()
{
    if (m_task)
        return;
    performAccountTask(std::nullopt, AccountFlow::refresh);
}

void SettingsAccountSection::accountActionClicked()
{
    if (!m_accountStatus) {
        performAccountTask(std::nullopt, AccountFlow::refresh);
        return;
    }
    switch (accountAction(*m_accountStatus)) {
    case TarnwickAccountAction::signIn:
        performAccountTask(QStringLiteral("Sign in"), AccountFlow::signIn);
        break;
    case TarnwickAccountAction::upgrade:
        performAccountTask(QStringLiteral("Upgrade"), AccountFlow::checkout);
        break;
    case TarnwickAccountAction::manage:
        performAccountTask(QStringLiteral("Manage"), AccountFlow::portal);
        break;
    case TarnwickAccountAction::none:
        break;
    }
}

void SettingsAccountSection::cancelAccountTask()
{
    // Dropping the stop source alone would not stop anything: the coroutine holds a token and must
    // be asked. The unfinished count is left as it is, because the coroutine still has to unwind.
    if (m_task)
        m_task->stop.request_stop();
    m_task.reset();
}

void SettingsAccountSection::endTasks(std::function<void()> ended)
{
    // Cancelled before the callback is stored, so a task that unwinds right inside the stop
    // request cannot run the new callback from there. The count below then finds it gone.
    cancelAccountTask();
    m_onTasksEnded = std::move(ended);
    if (m_unfinishedTasks == 0) {
        runEnded();
        return;
    }
    // Whichever comes first, the last taskEnded() or this timer, runs the callback.
    m_endGrace.start(endGrace);
}

// Starts a flow in place of the current one. With a title, such as "Upgrade", the button reads
// "Upgrade..." meanwhile; a plain refresh passes none and leaves a known status on show, falling
// back to the loading texts only when there is no status yet.
void SettingsAccountSection::performAccountTask(const std::optional<QString>& actionTitle, AccountFlow flow)
{
    cancelAccountTask();
    m_accountErrorMessage.reset();
    m_errorRow.show(m_accountErrorMessage);
    m_actionButton->setEnabled(false);
    if (actionTitle)
        m_actionButton->setText(QStringLiteral("%1...").arg(*actionTitle));
    else if (!m_accountStatus)
        showLoading();

    // Counts up for each task: if task 4 is replaced by task 5, a late result carrying 4 no longer
    // matches m_task and is dropped.
    const quint64 generation = ++m_generation;
    m_task = RunningTask {std::stop_source(), generation};
    const std::stop_token stop = m_task->stop.get_token();
    // Counted before the coroutine is called, because it starts running at once and may reach
    // taskEnded() before runTask() returns.
    ++m_unfinishedTasks;
    runTask(this, generation, flow, &m_services.accountService, m_services.accountConfigProvider(), m_services.openURL,
        stop);
}

// Static and given copies of the guard, config, callback and token, so that nothing it needs after
// a suspension lives in the section. The service is the exception: it is a bare pointer and has to
// outlive the coroutine.
QCoro::Task<void> SettingsAccountSection::runTask(QPointer<SettingsAccountSection> guard, quint64 generation,
    AccountFlow flow, TarnwickAccountServicing* service, AppConfig config, OpenURL openURL, std::stop_token stop)
{
    std::optional<TarnwickAccountStatus> status;
    std::exception_ptr failure;
    try {
        status = co_await runAccountFlow(flow, service, std::move(config), std::move(openURL), stop);
    } catch (...) {
        // Kept for later so that failures leave by the same path as results, and the task is
        // counted as ended in either case.
        failure = std::current_exception();
    }
    // A cancelled task, or one a newer task replaced, changes nothing any more.
    if (guard && !stop.stop_requested())
        guard->finishTask(generation, std::move(status), failure);
    // Runs for cancelled tasks too, or endTasks() would have to wait out its grace time. The guard
    // is tested again because finishTask() ran in between.
    if (guard)
        guard->taskEnded();
}

void SettingsAccountSection::finishTask(
    quint64 generation, std::optional<TarnwickAccountStatus> status, std::exception_ptr failure)
{
    if (!m_task || m_task->generation != generation)
        return;
    // Cleared before the controls are updated: from here on refreshAccountStatus() may start a new
    // task.
    m_task.reset();
    if (failure && isCancellationError(failure))
        return;
    if (status) {
        m_accountStatus = std::move(status);
    } else {
        // Without a status there is a failure to describe, since runTask() fills in exactly one of
        // the two. The last known status is kept.
        m_accountErrorMessage = errorDescription(failure);
        m_errorRow.show(m_accountErrorMessage);
    }
    // Also needed after an error: it gives the button back the title and state that belong to the
    // last known status.
    updateAccountControls();
}

void SettingsAccountSection::taskEnded()
{
    if (--m_unfinishedTasks == 0)
        runEnded();
}

// Reached from endTasks(), the grace timer and each time the unfinished count falls to zero.
void SettingsAccountSection::runEnded()
{
    m_endGrace.stop();
    // Taken out of the member before the call, so it cannot run a second time when a late task
    // ends after the grace time.
    const std::function<void()> ended = std::exchange(m_onTasksEnded, nullptr);
    runCallback(ended);
}

void SettingsAccountSection::showLoading()
{
    m_planLabel->setText(QStringLiteral("Loading..."));
    m_usageLabel->setText(QStringLiteral("Loading token usage..."));
    m_remainingLabel->setText(QString());
    m_progress->setValue(0);
}

void SettingsAccountSection::updateAccountControls()
{
    if (!m_accountStatus) {
        showLoading();
        m_actionButton->setText(QStringLiteral("Sign in"));
        m_actionButton->setEnabled(false);
        return;
    }
    const TarnwickQuotaSnapshot& quota = m_accountStatus->quota;
    const QLocale locale;
    m_planLabel->setText(displayTier(quota.tier));
    m_usageLabel->setText(tokenUsageText(quota, locale));
    m_remainingLabel->setText(tokenRemainingText(quota, locale));
    m_progress->setValue(tokenUsagePercent(quota));
    const AccountButtonPresentation button = accountButtonPresentation(*m_accountStatus);
    m_actionButton->setText(button.title);
    // Set even when there is no tool tip, or the one from an earlier status would stay.
    m_actionButton->setToolTip(button.toolTip.value_or(QString()));
    m_actionButton->setEnabled(button.enabled);
}

} // namespace tarnwick
