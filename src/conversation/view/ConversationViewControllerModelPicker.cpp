// The model picker: the conversation's model as a symbol, and a menu of the catalog's models.

#include "chat/ChatViewModel.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/composer/ConversationComposerView.h"
#include "conversation/modelpicker/SessionModelMenu.h"
#include "conversation/placement/PopupPlacement.h"
#include "conversation/text/PlainText.h"
#include "conversation/view/ConversationViewController.h"
#include "model/TarnwickModelCatalog.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace tarnwick {

void ConversationViewController::configureModelPickerButton(FirstMouseButton& button)
{
    button.setAccessibleName(u"Session model"_s);
    button.onHoverChanged = [](FirstMouseButton& hovered, bool inside) {
        hovered.setTint(!hovered.isEnabled() ? SemanticColour::tertiaryLabel
                : inside                     ? SemanticColour::label
                                             : SemanticColour::secondaryLabel);
    };
    connect(&button, &QAbstractButton::clicked, this, &ConversationViewController::showSessionModelMenu);
}

TarnwickModel ConversationViewController::displayedModel() const
{
    const std::optional<ConversationSession>& session = m_viewModel->state().session;
    return session ? session->model : m_viewModel->currentSettings().defaultModel;
}

bool ConversationViewController::canChooseModel() const
{
    return m_viewModel->state().session && !m_viewModel->state().isResponding;
}

void ConversationViewController::updateModelPickerButton()
{
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    const TarnwickModel model = displayedModel();
    const bool enabled = canChooseModel();
    const TarnwickModelMetadata& metadata = TarnwickModelCatalog::metadata(model);
    FirstMouseButton& button = widgets->composer.modelPickerButton();
    button.setSymbol(modelPickerSymbol(model), modelPickerSymbolPointSize);
    button.setEnabled(enabled);
    button.setTint(enabled ? SemanticColour::secondaryLabel : SemanticColour::tertiaryLabel);
    button.setToolTip(plainToolTip(metadata.tooltip));
    // Qt has no accessible value for a button: the model's name leads its description.
    button.setAccessibleDescription(u"%1. %2"_s.arg(metadata.displayName, metadata.tooltip));
    // An open menu follows too: its items are disabled once an answer starts.
    if (m_modelMenu)
        updateSessionModelMenu(*m_modelMenu, model, enabled);
}

void ConversationViewController::showSessionModelMenu()
{
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    FirstMouseButton& button = widgets->composer.modelPickerButton();
    if (!button.isEnabled())
        return;
    if (m_modelMenu)
        m_modelMenu->deleteLater();
    const TarnwickModel model = displayedModel();
    QMenu* menu = makeSessionModelMenu(model, canChooseModel(), &button);
    connect(menu, &QMenu::triggered, this, [this](const QAction* item) { sessionModelMenuItemSelected(*item); });
    // The choice arrives after the menu hid; the menu goes on a later turn.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    m_modelMenu = menu;
    const QPoint underButton = button.mapToGlobal(QPoint(0, button.height() + PopupPlacement::buttonGap));
    // The item itself, not the menu's padding around it, lines up under the button; where the menu
    // does not fit below, it opens above the button.
    QAction* current = sessionModelItem(*menu, model);
    const QPoint below = current ? underButton - menu->actionGeometry(current).topLeft() : underButton;
    menu->popup(PopupPlacement::position(below, menu->sizeHint(), PopupPlacement::globalRect(button),
        PopupPlacement::buttonGap, PopupPlacement::availableAround(button)));
}

void ConversationViewController::sessionModelMenuItemSelected(const QAction& item)
{
    const std::optional<TarnwickModel> model = sessionModelOfItem(item);
    if (!model)
        return;
    m_viewModel->setSessionModel(*model);
    updateModelPickerButton();
    makeComposerFirstResponder();
}

} // namespace tarnwick
