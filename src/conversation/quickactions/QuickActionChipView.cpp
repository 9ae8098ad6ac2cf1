/*
 * Builds a rounded chip with an elided label, which takes the spare width, and a small clear
 * button at its right. The constructor leaves the label without text and the widget hidden, so the
 * owner fills the label, with text() to format the string, and then shows the chip. No click
 * handler is attached here; clearButton() hands out the button for that.
 */
#include "conversation/quickactions/QuickActionChipView.h"

#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/PaintRoundedChrome.h"
#include "conversation/text/PlainText.h"
#include "conversation/text/TailElidedLabel.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

constexpr ChromeColour chipBorder(SemanticColour::separator, 0.2);
constexpr int clearButtonSize = 18;
// The symbol filling the 18-pixel button.
constexpr qreal clearSymbolPointSize = clearButtonSize / 1.6;

} // namespace

QuickActionChipView::QuickActionChipView(QWidget* parent)
    : QWidget(parent),
      m_label(new TailElidedLabel(SemanticColour::label, this)),
      m_clearButton(new FirstMouseButton(this))
{
    setObjectName(u"quickActionChipView"_s);
    setAccessibleName(u"Selected quick action"_s);
    setFixedHeight(height);

    m_label->setObjectName(u"quickActionChipLabel"_s);
    QFont font = m_label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);

    m_clearButton->setObjectName(u"quickActionChipClearButton"_s);
    m_clearButton->setSymbol(ConversationSymbol::xmarkCircleFill, clearSymbolPointSize);
    m_clearButton->setTint(SemanticColour::secondaryLabel);
    m_clearButton->setFixedSize(clearButtonSize, clearButtonSize);
    m_clearButton->setToolTip(plainToolTip(u"Clear quick action"_s));
    m_clearButton->setAccessibleName(u"Clear quick action"_s);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 6, 0);
    layout->setSpacing(6);
    // The stretch of 1 against the button's 0 gives the label the remaining width, so a long text
    // is cut before the button moves.
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    layout->addWidget(m_clearButton, 0, Qt::AlignVCenter);
    // An explicitly hidden child stays hidden when its parent is shown.
    hide();
}

QString QuickActionChipView::text(const QuickAction& action, bool actsOnAttachments)
{
    // The two-argument arg() fills both places in one pass, so a label that itself contains "%2"
    // is left as it is.
    return u"%1 \u00b7 %2"_s.arg(action.label, actsOnAttachments ? u"attachments"_s : u"text"_s);
}

void QuickActionChipView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Half of the 26-pixel height, 13, makes both ends semicircles.
    paintRoundedChrome(painter, rect(), height / 2.0, ConversationChrome::popoverMaterial.resolved(palette()),
        chipBorder.resolved(palette()), 1);
}

} // namespace tarnwick
