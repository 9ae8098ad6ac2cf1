#pragma once

#include "model/QuickAction.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tarnwick {

using QuickActionSelection = std::function<void(const QuickAction& action)>;

// One row of the quick-action picker: the action's label over its subtitle, on a faint fill while
// highlighted. A click chooses the action.
class QuickActionRowView final : public QWidget {
    Q_OBJECT

public:
    QuickActionRowView(
        QuickAction action, bool showsHighlight, QuickActionSelection onSelect, QWidget* parent = nullptr);

    const QuickAction& quickAction() const { return m_action; }
    bool showsHighlight() const { return m_showsHighlight; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QuickAction m_action;
    const bool m_showsHighlight;
    QuickActionSelection m_onSelect;
};

// The quick-action picker: a rounded panel of rows that floats over the bottom of the transcript,
// its bottom edge on the top edge of the widget it is anchored to and as wide as that widget, and
// at least as far from its parent's top as from its sides.
class QuickActionPickerOverlayView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 44;
    static constexpr int verticalPadding = 6;
    static constexpr qreal cornerRadius = 18;

    // `parent` is the surface's root; the picker starts hidden and 0 high.
    explicit QuickActionPickerOverlayView(QWidget& parent);

    // Follows `anchor` (a descendant of the parent) wherever layouts move or resize it.
    void anchorAbove(QWidget& anchor);

    // One row per action, the one at `highlightedIndex` highlighted; without actions the single
    // line "No matching quick actions". The picker becomes as high as its rows.
    void showActions(const QList<QuickAction>& actions, qint64 highlightedIndex, const QuickActionSelection& onSelect);
    // No rows, 0 high.
    void clearRows();

    QList<QuickActionRowView*> rows() const;
    // The line shown when nothing matches, or none.
    QLabel* emptyLabel() const { return m_emptyLabel; }

    // 44 per row, at least one, and the padding above and below.
    static int heightForRows(qsizetype rows);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setPickerHeight(int height);
    void followAnchor();
    void removeRow(QWidget* row);

    QVBoxLayout* m_rowsLayout;
    QList<QPointer<QuickActionRowView>> m_rows;
    QPointer<QLabel> m_emptyLabel;
    QPointer<QWidget> m_anchor;
    int m_height = 0;
};

} // namespace tarnwick
