#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace tarnwick {

class ElidedLabel;

// The settings window's grid: titled sections of rows, each row a right-aligned label 128 pixels
// wide and a control 340 pixels wide.

enum class RowAlignment {
    // The label lines up with the control's first line of text.
    firstBaseline,
    centerY,
};

QWidget* makeSection(const QString& title, const QList<QWidget*>& rows);
QWidget* makeRow(const QString& label, QWidget* control, RowAlignment alignment);
// Gives every row label below `content` the width of the widest, at least 128 pixels and at most
// what the content width leaves beside the controls: fonts wider than the one the sizes were made
// for would cut the longer labels off.
void alignRowLabels(QWidget* content, int contentWidth);
// Puts `widgets` side by side, vertically centred, `spacing` pixels apart.
QWidget* makeControlStrip(const QList<QWidget*>& widgets, int spacing);

// A row without a label that shows an error in red, at most two lines; hidden while blank.
class ErrorRow {
public:
    ErrorRow(const QString& accessibilityLabel, const QString& objectName);

    QWidget* row() const { return m_row; }
    ElidedLabel* label() const { return m_label; }
    // Shows the message trimmed of white space; hides the row when that leaves nothing.
    void show(const std::optional<QString>& message);

private:
    ElidedLabel* m_label;
    QWidget* m_row;
};

} // namespace tarnwick
