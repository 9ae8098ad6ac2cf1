#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tarnwick {

class ElidedLabel;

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
