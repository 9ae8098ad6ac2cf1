#pragma once

#include "conversation/icons/ConversationSymbol.h"
#include "model/TarnwickModel.h"

#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace tarnwick {

// The model picker's symbol of a model.
ConversationSymbol modelPickerSymbol(TarnwickModel model);

// The symbols of the picker and its menu: 11-pixel glyphs.
inline constexpr qreal modelPickerSymbolPointSize = 11;

// A menu of the catalog's models in catalog order: each item titled with the model's display name,
// its symbol, its tooltip and its raw value as data, checked for `selected`, enabled when `enabled`.
QMenu* makeSessionModelMenu(TarnwickModel selected, bool enabled, QWidget* parent);
// Marks `selected` and enables or disables every item of a menu made above.
void updateSessionModelMenu(QMenu& menu, TarnwickModel selected, bool enabled);
// The model an item of that menu stands for; none for data that is no model's raw value.
std::optional<TarnwickModel> sessionModelOfItem(const QAction& item);
// The menu's item for the model, or none.
QAction* sessionModelItem(const QMenu& menu, TarnwickModel model);

} // namespace tarnwick
