/*
 * Shows quick actions as rows in a rounded panel that stays attached above an anchor widget.
 * Filling the picker discards the old rows, builds new ones and records the wanted height;
 * followAnchor turns that height and the anchor's place into the real geometry, and runs again
 * when an event filter reports a move or resize. A press on a row calls the selection callback,
 * which may rebuild the picker, so rows are deleted later and tracked through QPointer.
 */
#include "conversation/quickactions/ConversationQuickActionViews.h"

#include "conversation/chrome/ChromePalette.h"
#include "conversation/chrome/PaintRoundedChrome.h"
#include "conversation/text/PlainText.h"
#include "conversation/text/TailElidedLabel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

constexpr ChromeColour highlightFill(SemanticColour::label, 0.10);
constexpr ChromeColour pickerFill(SemanticColour::windowBackground, 0.92);
// Over a surface of nearly the same colour the panel needs an edge: the chip's faint border.
constexpr ChromeColour pickerBorder(SemanticColour::separator, 0.2);
constexpr qreal rowCornerRadius = 8;
constexpr int rowTextInset = 14;

QFont pixelFont(const QFont& base, int pixelSize, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The picker's rounded outline in the coordinates of `descendant`: what lies outside is not shown.
QPainterPath pickerOutline(const QWidget& descendant)
{
    QPainterPath path;
    for (const QWidget* ancestor = &descendant; ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<const QuickActionPickerOverlayView*>(ancestor)) {
            // The picker's corner seen from the descendant: for a row 6 below the picker's top,
            // the vertical origin is -6.
            const QPointF origin = descendant.mapFrom(ancestor, QPointF(0, 0));
            path.addRoundedRect(QRectF(origin, QSizeF(ancestor->size())), QuickActionPickerOverlayView::cornerRadius,
                QuickActionPickerOverlayView::cornerRadius);
            return path;
        }
    }
    // Outside a picker nothing needs rounding off, so the clip is the widget's own rectangle.
    path.addRect(QRectF(descendant.rect()));
    return path;
}

} // namespace

QuickActionRowView::QuickActionRowView(
    QuickAction action, bool showsHighlight, QuickActionSelection onSelect, QWidget* parent)
    : QWidget(parent),
      m_action(std::move(action)),
      m_showsHighlight(showsHighlight),
      m_onSelect(std::move(onSelect))
{
    setObjectName(u"quickActionRow"_s);
    setAccessibleName(u"%1 quick action"_s.arg(m_action.label));
    setToolTip(plainToolTip(m_action.subtitle));
    // Rows share the picker's height; they are 44 high when the picker has room for that.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    auto* title = new TailElidedLabel(SemanticColour::label, this);
    title->setObjectName(u"quickActionTitle"_s);
    title->setFont(pixelFont(font(), 14, QFont::DemiBold));
    title->setText(m_action.label);
    auto* subtitle = new TailElidedLabel(SemanticColour::secondaryLabel, this);
    subtitle->setObjectName(u"quickActionSubtitle"_s);
    subtitle->setFont(pixelFont(font(), 12, QFont::Normal));
    subtitle->setText(m_action.subtitle);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(rowTextInset, 0, rowTextInset, 0);
    layout->setSpacing(1);
    // This stretch and the one after the subtitle share the spare height and keep the two lines
    // vertically centred.
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addStretch();
}

QSize QuickActionRowView::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), QuickActionPickerOverlayView::rowHeight);
}

void QuickActionRowView::mousePressEvent(QMouseEvent* event)
{
    // Any mouse button chooses, on press rather than release; accepting the event keeps it from
    // reaching the parent.
    event->accept();
    // The choice rebuilds the picker; nothing of this row is touched afterwards.
    if (const QuickActionSelection select = m_onSelect) {
        // Copied like the callback, so both stay valid while it runs even if it destroys this row.
        const QuickAction action = m_action;
        select(action);
    }
}

void QuickActionRowView::paintEvent(QPaintEvent*)
{
    if (!m_showsHighlight)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picker's corner radius of 18 is larger than the row's 8, so without the clip a highlight
    // in the first or last row could stick out past the corner.
    painter.setClipPath(pickerOutline(*this));
    paintRoundedChrome(painter, rect(), rowCornerRadius, highlightFill.resolved(palette()));
}

QuickActionPickerOverlayView::QuickActionPickerOverlayView(QWidget& parent)
    : QWidget(&parent),
      m_rowsLayout(new QVBoxLayout(this))
{
    setObjectName(u"quickActionPickerView"_s);
    setAccessibleName(u"Quick actions"_s);
    m_rowsLayout->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    m_rowsLayout->setSpacing(1);
    // Filling or clearing the rows does not alter visibility, so the owner has to show the picker.
    hide();
}

void QuickActionPickerOverlayView::anchorAbove(QWidget& anchor)
{
    m_anchor = &anchor;
    // A container between anchor and parent can move without the anchor receiving an event, so
    // each of them is watched. The chain is read once, so the anchor must already be in its place
    // under the parent.
    for (QWidget* widget = &anchor; widget && widget != parentWidget(); widget = widget->parentWidget())
        widget->installEventFilter(this);
    followAnchor();
}

bool QuickActionPickerOverlayView::eventFilter(QObject*, QEvent* event)
{
    // Qt updates a widget's geometry before it sends these events, so followAnchor already reads
    // the new values.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        followAnchor();
    return false;
}

void QuickActionPickerOverlayView::followAnchor()
{
    const QWidget* const anchor = m_anchor;
    // Either no anchor was set or it has been destroyed, which empties the QPointer; only the
    // height can then be applied.
    if (!anchor) {
        resize(width(), m_height);
        return;
    }
    const QPoint anchorTopLeft = anchor->mapTo(parentWidget(), QPoint(0, 0));
    // Over a composer grown nearly as high as the surface the rows share what room is left, rather
    // than leave the surface at its top; the picker keeps as far from the top as from the sides.
    const int top = std::max(anchorTopLeft.x(), anchorTopLeft.y() - m_height);
    // With the anchor at (16, 500) and a height of 144 the picker spans 356 to 500; with the
    // anchor at (16, 100) it starts at 16 and is 84 high.
    setGeometry(anchorTopLeft.x(), top, anchor->width(), anchorTopLeft.y() - top);
    raise();
}

int QuickActionPickerOverlayView::heightForRows(qsizetype rows)
{
    // No rows count as one, which leaves space for the empty line: 44 + 12 = 56. Three rows give
    // 144.
    return rowHeight * static_cast<int>(std::max<qsizetype>(rows, 1)) + 2 * verticalPadding;
}

void QuickActionPickerOverlayView::showActions(
    const QList<QuickAction>& actions, qint64 highlightedIndex, const QuickActionSelection& onSelect)
{
    clearRows();
    for (qsizetype index = 0; index < actions.size(); ++index) {
        // An index outside the list, such as -1, highlights no row.
        auto* row = new QuickActionRowView(actions.at(index), index == highlightedIndex, onSelect, this);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    if (actions.isEmpty()) {
        auto* label = new QLabel(u"No matching quick actions"_s, this);
        label->setObjectName(u"quickActionEmptyLabel"_s);
        label->setTextFormat(Qt::PlainText);
        label->setFont(pixelFont(font(), 13, QFont::Normal));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // In line with the text of the rows it stands for.
        label->setIndent(rowTextInset);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        bindPaletteRole(*label, QPalette::WindowText, SemanticColour::secondaryLabel);
        m_rowsLayout->addWidget(label);
        m_emptyLabel = label;
    }
    // Done once the rows exist; a count of 0 still gives the height of one row.
    setPickerHeight(heightForRows(actions.size()));
}

void QuickActionPickerOverlayView::clearRows()
{
    for (const QPointer<QuickActionRowView>& row : std::as_const(m_rows))
        removeRow(row);
    m_rows.clear();
    removeRow(m_emptyLabel);
    // Reset at once, because the label itself lives on until its deferred deletion and
    // emptyLabel() would still return it.
    m_emptyLabel = nullptr;
    setPickerHeight(0);
}

void QuickActionPickerOverlayView::removeRow(QWidget* row)
{
    if (!row)
        return;
    // A row may be inside its own click handler: it goes on a later turn.
    m_rowsLayout->removeWidget(row);
    // Hidden now because deletion waits for the event loop; otherwise the old row would stay
    // visible among the new ones.
    row->hide();
    row->deleteLater();
}

QList<QuickActionRowView*> QuickActionPickerOverlayView::rows() const
{
    QList<QuickActionRowView*> rows;
    for (const QPointer<QuickActionRowView>& row : m_rows) {
        // A row deleted from elsewhere leaves a null entry, which is left out.
        if (row)
            rows.append(row);
    }
    return rows;
}

void QuickActionPickerOverlayView::setPickerHeight(int height)
{
    // Stored as the wanted height, which later anchor moves start from even when the current
    // geometry had to be lower.
    m_height = height;
    followAnchor();
}

void QuickActionPickerOverlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedChrome(
        painter, rect(), cornerRadius, pickerFill.resolved(palette()), pickerBorder.resolved(palette()), 1);
}

} // namespace tarnwick
