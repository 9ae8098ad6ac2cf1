/*
 * Builds a menu with one checkable item per model and keeps its check marks in step with the
 * selected model. Each item carries its model's raw value as data, and that value is the only link
 * between the two: updateSessionModelMenu, sessionModelOfItem and sessionModelItem all go through
 * it. Since no state is kept outside the menu, these functions need nothing but the menu or item
 * itself.
 */
#include "conversation/modelpicker/SessionModelMenu.h"

#include "conversation/modelpicker/TrailingCheckMarkStyle.h"
#include "conversation/text/PlainText.h"
#include "model/TarnwickModelCatalog.h"

#include <QAction>
#include <QMenu>

namespace tarnwick {

ConversationSymbol modelPickerSymbol(TarnwickModel model)
{
    switch (model) {
    case TarnwickModel::gpt54Mini:
        return ConversationSymbol::boltFill;
    case TarnwickModel::gpt55:
        return ConversationSymbol::sparkles;
    }
    // Reached only for a value outside the enumerators, since the switch has no default case.
    return ConversationSymbol::sparkles;
}

namespace {

// The symbol in the colours the style gives the menu's text: plain, on the highlighted item and
// disabled.
QIcon menuSymbolIcon(ConversationSymbol symbol, const QPalette& palette, qreal devicePixelRatio)
{
    // The box size is worked out once and shared by the three pixmaps, so the symbol does not
    // change size between item states.
    const qreal size = symbolBoxSize(modelPickerSymbolPointSize);
    QIcon icon;
    icon.addPixmap(
        symbolPixmap(symbol, size, palette.color(QPalette::Normal, QPalette::Text), devicePixelRatio), QIcon::Normal);
    icon.addPixmap(
        symbolPixmap(symbol, size, palette.color(QPalette::Normal, QPalette::HighlightedText), devicePixelRatio),
        QIcon::Active);
    icon.addPixmap(symbolPixmap(symbol, size, palette.color(QPalette::Disabled, QPalette::Text), devicePixelRatio),
        QIcon::Disabled);
    return icon;
}

} // namespace

QMenu* makeSessionModelMenu(TarnwickModel selected, bool enabled, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sessionModelMenu"));
    // QMenu does not show its actions' tooltips unless told to.
    menu->setToolTipsVisible(true);
    // The symbol and the check mark side by side, whatever the style.
    menu->setStyle(&TrailingCheckMarkStyle::shared());
    for (const TarnwickModel model : allCases<TarnwickModel>()) {
        const TarnwickModelMetadata& metadata = TarnwickModelCatalog::metadata(model);
        QAction* item = menu->addAction(
            menuSymbolIcon(modelPickerSymbol(model), menu->palette(), menu->devicePixelRatioF()), metadata.displayName);
        // Must stay the plain raw value, because the lookups below compare it as a string.
        item->setData(rawValue(model));
        item->setToolTip(plainToolTip(metadata.tooltip));
        item->setCheckable(true);
    }
    // The first marking takes the same path as later ones, so a new menu and an updated one cannot
    // differ.
    updateSessionModelMenu(*menu, selected, enabled);
    return menu;
}

void updateSessionModelMenu(QMenu& menu, TarnwickModel selected, bool enabled)
{
    const QString selectedValue = rawValue(selected);
    for (QAction* item : menu.actions()) {
        // The items share no exclusive action group, so the mark is cleared from the others here.
        // A click also toggles a checkable item by itself, and calling this again restores the
        // mark to the selected model.
        item->setChecked(item->data().toString() == selectedValue);
        item->setEnabled(enabled);
    }
}

std::optional<TarnwickModel> sessionModelOfItem(const QAction& item)
{
    return fromRawValue<TarnwickModel>(item.data().toString());
}

QAction* sessionModelItem(const QMenu& menu, TarnwickModel model)
{
    const QString value = rawValue(model);
    for (QAction* item : menu.actions()) {
        // Raw values differ between models, so the first match is the item sought.
        if (item->data().toString() == value)
            return item;
    }
    return nullptr;
}

} // namespace tarnwick
