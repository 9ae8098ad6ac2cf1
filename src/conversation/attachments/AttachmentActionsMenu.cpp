/*
 * Builds the button and the menu for acting on an attachment, and places the menu beside its
 * button. The menu holds no attachment and carries out nothing itself: its owner connects to the
 * items and says through updateState which of them apply.
 */
#include "conversation/attachments/AttachmentActionsMenu.h"

#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/placement/PopupPlacement.h"
#include "conversation/text/PlainText.h"

namespace tarnwick {

namespace {

constexpr qreal moreSymbolPointSize = 12;

QAction* menuItem(QMenu& menu, const QString& title, const QString& name)
{
    QAction* item = menu.addAction(title);
    item->setObjectName(name);
    return item;
}

} // namespace

FirstMouseButton* makeMoreActionsButton(ChromeColour tint, int side, QWidget* parent)
{
    auto* button = new FirstMouseButton(parent);
    button->setObjectName(QStringLiteral("moreButton"));
    button->setSymbol(ConversationSymbol::ellipsis, moreSymbolPointSize);
    button->setTint(tint);
    button->setToolTip(plainToolTip(QStringLiteral("More attachment actions")));
    button->setAccessibleName(QStringLiteral("More attachment actions"));
    // Hidden at rest in a preview: reached by pointer only, as the desktop's hover buttons are.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(side, side);
    return button;
}

AttachmentActionsMenu::AttachmentActionsMenu(bool offersCopyImage, QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("actionsMenu"));
    // Items show in the order they are added, so Copy Image comes first where it is offered;
    // otherwise its pointer stays null.
    if (offersCopyImage)
        m_copyImage = menuItem(*this, QStringLiteral("Copy Image"), QStringLiteral("copyImageItem"));
    m_open = menuItem(*this, QStringLiteral("Open"), QStringLiteral("openItem"));
    m_reveal = menuItem(*this, QStringLiteral("Show in Folder"), QStringLiteral("revealItem"));
    m_remove = menuItem(*this, QStringLiteral("Remove from Conversation"), QStringLiteral("removeItem"));
}

void AttachmentActionsMenu::updateState(bool hasImage, bool hasFile, bool canRemove)
{
    // Items that do not apply are disabled, not removed, so the menu keeps the same rows in every
    // state.
    if (m_copyImage)
        m_copyImage->setEnabled(hasImage);
    m_open->setEnabled(hasFile);
    m_reveal->setEnabled(hasFile);
    m_remove->setEnabled(canRemove);
}

void AttachmentActionsMenu::popUpBelow(const QWidget& button)
{
    // The size is needed before the menu shows, for the right-to-left offset and for the
    // placement. With a button 26 wide and a menu 180 wide, x is 26 - 180 = -154, which puts the
    // menu's right edge at 26, the button's own.
    const QSize size = sizeHint();
    // Right to left, the menu's right edge lines up with the button's.
    const int x = button.layoutDirection() == Qt::RightToLeft ? button.width() - size.width() : 0;
    const QPoint below = button.mapToGlobal(QPoint(x, button.height() + PopupPlacement::buttonGap));
    popup(PopupPlacement::position(below, size, PopupPlacement::globalRect(button), PopupPlacement::buttonGap,
        PopupPlacement::availableAround(button)));
}

} // namespace tarnwick
