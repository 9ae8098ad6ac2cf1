/*
 * Builds the settings grid out of plain widgets and box layouts. makeRow() pairs a label with a
 * control at fixed widths, makeSection() stacks such rows under a title, and makeControlStrip()
 * joins several widgets into one control for a row. alignRowLabels() is a second pass over the
 * finished tree that widens the label column. Widgets handed in become children of the container
 * they are laid out in.
 */
#include "app/settings/SettingsLayout.h"

#include "app/settings/ElidedLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVariant>

#include <algorithm>

namespace tarnwick {
namespace {

constexpr int labelWidth = 128;
constexpr int controlWidth = 340;
constexpr int rowSpacing = 12;
// Marks the labels makeRow() creates, so alignRowLabels() can tell them from other labels inside
// the controls.
const char* const rowLabelProperty = "settingsRowLabel";

// How far below the control's top its first line of text sits, less the label's own height.
int firstBaselineInset(QWidget* control, QLabel* label)
{
    // An editor's text starts at its top, below the frame and the document margin, so centring on
    // its height would put the label too low.
    if (auto* editor = qobject_cast<QPlainTextEdit*>(control))
        return editor->frameWidth() + static_cast<int>(editor->document()->documentMargin());
    // Centres the label on a one-line control: for a control 30 high and a label 17 high the inset
    // is 13 / 2 = 6. A control lower than the label gives 0, not a negative margin.
    return std::max(0, (control->sizeHint().height() - label->sizeHint().height()) / 2);
}

} // namespace

QWidget* makeSection(const QString& title, const QList<QWidget*>& rows)
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* titleLabel = new ElidedLabel(1, Qt::ElideRight);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);
    titleLabel->setColour(SemanticColour::secondaryLabel);
    titleLabel->setText(title);
    layout->addWidget(titleLabel);
    // A hidden row takes up neither height nor spacing here, so a blank error row leaves no gap.
    for (QWidget* row : rows)
        layout->addWidget(row);
    return section;
}

QWidget* makeRow(const QString& label, QWidget* control, RowAlignment alignment)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    auto* rowLabel = new QLabel(label);
    rowLabel->setProperty(rowLabelProperty, true);
    rowLabel->setTextFormat(Qt::PlainText);
    rowLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rowLabel->setFixedWidth(labelWidth);
    // Overrides the width of the control passed in, so one that must keep its own width has to be
    // wrapped first.
    control->setFixedWidth(controlWidth);
    if (alignment == RowAlignment::firstBaseline) {
        // The label is aligned to the top and pushed down by its own margin, which keeps it by the
        // first line when the control is tall.
        rowLabel->setContentsMargins(0, firstBaselineInset(control, rowLabel), 0, 0);
        layout->addWidget(rowLabel, 0, Qt::AlignTop);
        layout->addWidget(control, 0, Qt::AlignTop);
    } else {
        layout->addWidget(rowLabel, 0, Qt::AlignVCenter);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    // Takes the width beyond label and control, keeping both at the left in a wider window.
    layout->addStretch();
    return row;
}

// Call it once the rows are in place and the content has its final font, since it measures the
// labels as they are then.
void alignRowLabels(QWidget* content, int contentWidth)
{
    const QList<QLabel*> labels = content->findChildren<QLabel*>();
    int width = labelWidth;
    for (const QLabel* label : labels) {
        if (label->property(rowLabelProperty).toBool())
            width = std::max(width, label->fontMetrics().horizontalAdvance(label->text()));
    }
    // The upper limit is applied last and wins over the 128 minimum. For a content width of 504 it
    // is 504 - 12 - 340 = 152: a widest label of 140 gives 140, one of 170 gives 152.
    width = std::min(width, contentWidth - rowSpacing - controlWidth);
    for (QLabel* label : labels) {
        if (label->property(rowLabelProperty).toBool())
            label->setFixedWidth(width);
    }
}

QWidget* makeControlStrip(const QList<QWidget*>& widgets, int spacing)
{
    auto* strip = new QWidget;
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    return strip;
}

} // namespace tarnwick
