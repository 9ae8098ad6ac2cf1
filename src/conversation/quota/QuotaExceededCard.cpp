/*
 * Builds a card from a notice and an action status: the action picks the wording, and the status
 * picks the button's title, whether it is enabled and whether a status line appears. Everything is
 * decided once in the constructor. The labels go into a column that is handed with the icon and
 * the button to a QuotaCardLayout, along with a test that tells it when the button must move below
 * the texts. A click runs the stored callback, and painting draws the rounded background behind
 * the children.
 */
#include "conversation/quota/QuotaExceededCard.h"

#include "chat/ConversationQuotaCardCopy.h"
#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/PaintRoundedChrome.h"
#include "conversation/chrome/SymbolView.h"
#include "conversation/quota/QuotaCardLayout.h"
#include "conversation/rows/MessageRows.h"
#include "conversation/text/PlainText.h"
#include "conversation/text/WrappingLabel.h"
#include "support/RunCallback.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

constexpr ChromeColour cardBorder {SemanticColour::separator, 0.22};
constexpr int iconSize = 18;
constexpr qreal iconPointSize = 16;

// Only systemRed keeps its own colour; other values fall back to the secondary label colour.
ChromeColour statusColour(ConversationQuotaCardCopy::Color colour)
{
    return colour == ConversationQuotaCardCopy::Color::systemRed ? SemanticColour::systemRed
                                                                 : SemanticColour::secondaryLabel;
}

} // namespace

// Any action but signUp gets the upgrade wording, so a new action needs its own branch here.
QuotaCardWording QuotaCardWording::forAction(QuotaExceededAction action)
{
    if (action == QuotaExceededAction::signUp) {
        return {QStringLiteral("Sign up to continue"),
            QStringLiteral("Anonymous tokens are used up. Free accounts get monthly tokens."),
            QStringLiteral("Sign Up"), QStringLiteral("Sign up for Tarnwick"), QStringLiteral("Sign Up for Tarnwick"),
            QStringLiteral("Opens Tarnwick sign-up in your browser.")};
    }
    return {QStringLiteral("Upgrade to continue"),
        QStringLiteral("Your plan's tokens are used up. Pro adds more monthly tokens."), QStringLiteral("Upgrade"),
        QStringLiteral("Upgrade to Pro"), QStringLiteral("Upgrade Tarnwick"),
        QStringLiteral("Opens Tarnwick upgrade checkout.")};
}

// Opening and failed replace the title whatever the action is; idle and completed fall through to
// the wording, for example "Sign Up" or "Upgrade". The switch has no default, so compilers that
// warn about unhandled enumerators can point out a new status.
QString quotaButtonTitle(const QuotaActionStatus& status, QuotaExceededAction action)
{
    switch (status.kind()) {
    case QuotaActionStatus::Case::opening:
        return QStringLiteral("Opening...");
    case QuotaActionStatus::Case::failed:
        return QStringLiteral("Try Again");
    case QuotaActionStatus::Case::idle:
    case QuotaActionStatus::Case::completed:
        break;
    }
    return QuotaCardWording::forAction(action).buttonTitle;
}

QuotaExceededCardView::QuotaExceededCardView(const QuotaExceededNotice& notice, const QuotaActionStatus& status,
    std::function<void()> onStartQuotaAction, QWidget* parent)
    : QWidget(parent),
      m_onStartQuotaAction(std::move(onStartQuotaAction)),
      m_button(new QPushButton(this))
{
    const QuotaExceededAction action = notice.action();
    const QuotaCardWording wording = QuotaCardWording::forAction(action);
    setObjectName(QStringLiteral("quotaCard"));
    setAccessibleName(QStringLiteral("Tarnwick quota reached"));

    auto* icon = new SymbolView(
        ConversationSymbol::exclamationmarkCircleFill, iconPointSize, SemanticColour::systemOrange, this);
    icon->setObjectName(QStringLiteral("quotaIcon"));
    // The fixed size makes the icon's size hint exactly 18 pixels wide, which the layout subtracts
    // when it works out the room for the texts.
    icon->setFixedSize(iconSize, iconSize);

    auto* title
        = new WrappingLabel(wording.title, SemanticColour::label, MessageRows::systemFont(13, QFont::DemiBold), this);
    title->setObjectName(QStringLiteral("quotaTitleLabel"));
    auto* body = new WrappingLabel(wording.body, SemanticColour::secondaryLabel, MessageRows::systemFont(12), this);
    body->setObjectName(QStringLiteral("quotaBodyLabel"));
    body->setMaximumLines(2);
    // Created without a parent, since QuotaCardLayout adopts it below and a layout can have only
    // one parent.
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(body);
    WrappingLabel* statusLabel = nullptr;
    // Without a message no label is made, so the column keeps no empty line or spacing for it, and
    // statusLabel stays null for the test below.
    if (const auto line = ConversationQuotaCardCopy::statusMessage(status, action)) {
        statusLabel = new WrappingLabel(line->text, statusColour(line->color), MessageRows::systemFont(11), this);
        statusLabel->setObjectName(QStringLiteral("quotaStatusLabel"));
        // The status keeps to one line and is cut at the right; the test given to the layout moves
        // the button below before that happens, where this gains enough room.
        statusLabel->setSingleLine(Qt::ElideRight);
        texts->addWidget(statusLabel);
    }

    m_button->setObjectName(QStringLiteral("quotaActionButton"));
    m_button->setText(quotaButtonTitle(status, action));
    // Disabled while opening, so a second click cannot start the action again from this card.
    m_button->setEnabled(status.kind() != QuotaActionStatus::Case::opening);
    m_button->setToolTip(plainToolTip(wording.buttonToolTip));
    m_button->setAccessibleName(wording.buttonAccessibilityLabel);
    m_button->setAccessibleDescription(wording.buttonAccessibilityHelp);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A click leaves the keyboard in the composer.
    m_button->setFocusPolicy(Qt::NoFocus);
    // With this card as the context object, the connection ends when the card is destroyed.
    connect(m_button, &QPushButton::clicked, this, [this] {
        // The action may rebuild the transcript and with it this card.
        runCallback(m_onStartQuotaAction);
    });

    // In a narrow card the button moves below the texts rather than cut them.
    auto* row = new QuotaCardLayout(*this, *icon, *texts, *m_button, [body, statusLabel](int textWidth) {
        return body->showsWholeText(textWidth) && (!statusLabel || statusLabel->showsWholeText(textWidth));
    });
    row->setContentsMargins(12, 10, 12, 10);
}

void QuotaExceededCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Both colours are resolved at each paint, so a repaint is enough to follow a changed palette.
    paintRoundedChrome(painter, QRectF(rect()), cornerRadius, ConversationChrome::popoverMaterial.resolved(palette()),
        cardBorder.resolved(palette()), 1);
}

} // namespace tarnwick
