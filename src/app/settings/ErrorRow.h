#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tarnwick {

class ElidedLabel;

// A row without a label that shows an error in red, or a notice in the secondary text colour, at
// most two lines; hidden while blank.
class ErrorRow {
public:
    // The label is named `accessibilityLabel` while it shows an error, `noticeAccessibilityLabel`
    // (when given) while it shows a notice.
    ErrorRow(
        const QString& accessibilityLabel, const QString& objectName, const QString& noticeAccessibilityLabel = {});

    QWidget* row() const { return m_row; }
    ElidedLabel* label() const { return m_label; }
    // Shows the error trimmed of white space, else the notice; hides the row when that leaves
    // nothing.
    void show(const std::optional<QString>& error, const std::optional<QString>& notice = std::nullopt);

private:
    QString m_accessibilityLabel;
    QString m_noticeAccessibilityLabel;
    ElidedLabel* m_label;
    QWidget* m_row;
};

} // namespace tarnwick
