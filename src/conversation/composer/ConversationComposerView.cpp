/*
 * Lays out the composer: a chrome inset in the view, and inside it the chip above a row of text
 * view, model picker and send button. Heights are fixed rather than left to the layouts: the owner
 * measures with textContentHeight, computes ComposerHeights and hands them to setHeights, which
 * sizes the text, the chrome and the view together.
 */
#include "conversation/composer/ConversationComposerView.h"

#include "conversation/chrome/ConversationChromeViews.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/quickactions/QuickActionChipView.h"
#include "conversation/text/ComposerTextView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwick {

ConversationComposerView::ConversationComposerView(QWidget* parent)
    : QWidget(parent),
      m_chrome(new ConversationComposerChromeView(this)),
      m_chip(new QuickActionChipView(m_chrome)),
      m_textView(new ComposerTextView(m_chrome)),
      m_modelPickerButton(new FirstMouseButton(m_chrome)),
      m_sendButton(new FirstMouseButton(m_chrome))
{
    setObjectName(u"composerView"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_chrome->setObjectName(u"composerChromeView"_s);
    m_textView->setObjectName(u"inputTextView"_s);
    m_modelPickerButton->setObjectName(u"modelPickerButton"_s);
    m_modelPickerButton->setFixedSize(modelPickerSize, modelPickerSize);
    m_sendButton->setObjectName(u"sendButton"_s);
    m_sendButton->setFixedSize(sendButtonSize, sendButtonSize);
    m_sendButton->setSymbol(ConversationSymbol::arrowUpCircleFill, sendSymbolPointSize);

    auto* container = new QVBoxLayout(this);
    container->setContentsMargins(horizontalInset, 0, horizontalInset, bottomInset);
    container->setSpacing(0);
    container->addWidget(m_chrome);

    auto* row = new QHBoxLayout;
    row->setSpacing(rowSpacing);
    row->addWidget(m_textView, 1, Qt::AlignVCenter);
    row->addWidget(m_modelPickerButton, 0, Qt::AlignVCenter);
    row->addWidget(m_sendButton, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(m_chrome);
    column->setContentsMargins(contentLeadingInset, contentVerticalInset, contentTrailingInset, contentVerticalInset);
    // The same constant that ComposerHeights adds for the chip, so the space laid out and the
    // height computed agree.
    column->setSpacing(ComposerHeights::columnSpacing);
    column->addWidget(m_chip);
    column->addLayout(row);

    // Applies the default heights, so the view has a valid size before its owner measures: 28 for
    // the text, 48 for the chrome, 60 with the bottom inset. The 48 is just the 32 of the send
    // button and two vertical insets of 8.
    setHeights(m_heights);
}

int ConversationComposerView::textContentHeight() const
{
    // The text wraps at the viewport, narrower than the view while the scroll bar shows: measured
    // there, the document's own layout answers and nothing is laid out again.
    return m_textView->fittingHeight(std::max(m_textView->viewport()->width(), minimumMeasuringWidth));
}

// The sizes are applied even when nothing changed, which the constructor relies on. A change of
// the scroll bar alone also counts as a change.
bool ConversationComposerView::setHeights(const ComposerHeights& heights)
{
    // Compared before the new heights are stored, or the answer would be false each time.
    const bool changed = heights != m_heights;
    m_heights = heights;
    m_textView->setFixedHeight(heights.input);
    m_chrome->setFixedHeight(heights.chrome);
    setFixedHeight(heights.chrome + bottomInset);
    m_textView->setVerticalScrollBarPolicy(heights.showsScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    return changed;
}

} // namespace tarnwick
