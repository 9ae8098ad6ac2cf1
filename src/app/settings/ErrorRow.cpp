/*
 * Shows an error, or a notice when there is no error, in a two-line label within a settings row.
 * The constructor builds the label and row hidden. Each call of show() sets colour, accessible
 * name, text and visibility together, so nothing of the previous message remains.
 */
#include "app/settings/ErrorRow.h"

#include "app/settings/ElidedLabel.h"
#include "app/settings/SettingsLayout.h"
#include "conversation/chrome/ChromeColour.h"

#include <QFont>
#include <QWidget>

namespace tarnwick {

// An empty notice label falls back to the error's, so notices still have an accessible name.
ErrorRow::ErrorRow(
    const QString& accessibilityLabel, const QString& objectName, const QString& noticeAccessibilityLabel)
    : m_accessibilityLabel(accessibilityLabel),
      m_noticeAccessibilityLabel(noticeAccessibilityLabel.isEmpty() ? accessibilityLabel : noticeAccessibilityLabel),
      m_label(new ElidedLabel(2, Qt::ElideRight))
{
    QFont font = m_label->font();
    font.setPixelSize(12);
    m_label->setFont(font);
    m_label->setAccessibleName(accessibilityLabel);
    m_label->setObjectName(objectName);
    m_row = makeRow(QString(), m_label, RowAlignment::firstBaseline);
    m_row->setObjectName(objectName + QStringLiteral("Row"));
    m_label->hide();
    m_row->hide();
}

void ErrorRow::show(const std::optional<QString>& error, const std::optional<QString>& notice)
{
    // Trimming makes a blank error count as none: an error of "  " with the notice "Saved" shows
    // "Saved" as a notice.
    const QString errorText = error.value_or(QString()).trimmed();
    const QString text = errorText.isEmpty() ? notice.value_or(QString()).trimmed() : errorText;
    // False when both texts are empty; the error styling set then is not seen, because the row is
    // hidden.
    const bool isNotice = errorText.isEmpty() && !text.isEmpty();
    m_label->setColour(isNotice ? SemanticColour::secondaryLabel : SemanticColour::systemRed);
    m_label->setAccessibleName(isNotice ? m_noticeAccessibilityLabel : m_accessibilityLabel);
    m_label->setText(text);
    // The label was hidden explicitly in the constructor, so showing the row alone would leave it
    // invisible.
    m_label->setHidden(text.isEmpty());
    m_row->setHidden(text.isEmpty());
}

} // namespace tarnwick
