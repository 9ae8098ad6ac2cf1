#pragma once

#include "conversation/chrome/ChromeColour.h"

#include <QMenu>

namespace tarnwick {

class FirstMouseButton;

// The "more" button that opens an attachment's menu: an ellipsis symbol in `tint`, side by side.
FirstMouseButton* makeMoreActionsButton(ChromeColour tint, int side, QWidget* parent);

// The "more" menu of an attachment row: Copy Image (images only), Open, Show in Folder and
// Remove from Conversation. It opens with popup(), never exec(): its owner acts in the items'
// triggered handlers and in aboutToHide.
class AttachmentActionsMenu final : public QMenu {
    Q_OBJECT

public:
    AttachmentActionsMenu(bool offersCopyImage, QWidget* parent);

    // Null when the menu offers no Copy Image.
    QAction* copyImageItem() const { return m_copyImage; }
    QAction* openItem() const { return m_open; }
    QAction* revealItem() const { return m_reveal; }
    QAction* removeItem() const { return m_remove; }

    void updateState(bool hasImage, bool hasFile, bool canRemove);
    // Opens below the button's leading edge, 2 pixels under it, or above the button where it does
    // not fit below; no item chosen.
    void popUpBelow(const QWidget& button);

private:
    QAction* m_copyImage = nullptr;
    QAction* m_open;
    QAction* m_reveal;
    QAction* m_remove;
};

} // namespace tarnwick
