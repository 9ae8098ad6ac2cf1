#pragma once

#include "chat/QuotaActionStatus.h"
#include "chat/QuotaExceededNotice.h"

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace tarnwick {

// The texts of the quota card for its action.
struct QuotaCardWording {
    QString title;
    QString body;
    QString buttonTitle; // while idle or completed
    QString buttonToolTip;
    QString buttonAccessibilityLabel;
    QString buttonAccessibilityHelp;

    static QuotaCardWording forAction(QuotaExceededAction action);
};

// The button's title for the action's status: "Opening..." while opening, "Try Again" after a
// failure, else the wording's.
QString quotaButtonTitle(const QuotaActionStatus& status, QuotaExceededAction action);

// The card that ends the transcript after an answer was refused for an exhausted quota: what
// happened, a status line while and after its action runs, and the sign-up or upgrade button. It
// has no state: a new status makes a new card.
class QuotaExceededCardView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 14;

    // `onStartQuotaAction` is the button's action.
    QuotaExceededCardView(const QuotaExceededNotice& notice, const QuotaActionStatus& status,
        std::function<void()> onStartQuotaAction, QWidget* parent = nullptr);

    QPushButton& button() const { return *m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onStartQuotaAction;
    QPushButton* m_button;
};

} // namespace tarnwick
