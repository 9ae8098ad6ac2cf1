#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace tarnwick {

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

} // namespace tarnwick
