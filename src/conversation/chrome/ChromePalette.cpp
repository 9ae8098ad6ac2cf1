/*
 * Keeps chosen roles of a widget's palette equal to semantic colours. The first call for a widget
 * creates a binding object as its child, and later calls find that object and add to its map. The
 * binding filters the widget's events and reapplies the whole map when the widget's or the
 * application's palette changes or the widget gets a new parent.
 */
#include "conversation/chrome/ChromePalette.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <map>

namespace tarnwick {

namespace {

// Lives as a child of the widget and watches its palette events.
class PaletteRoleBinding final : public QObject {
    Q_OBJECT

public:
    explicit PaletteRoleBinding(QWidget& widget) : QObject(&widget), m_widget(widget)
    {
        widget.installEventFilter(this);
    }

    void bind(QPalette::ColorRole role, ChromeColour colour)
    {
        m_roles.insert_or_assign(role, colour);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_widget
            && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
                || event->type() == QEvent::ParentChange))
            apply();
        // The event is only observed; returning false lets the widget handle it as usual.
        return false;
    }

private:
    void apply()
    {
        if (m_applying)
            return;
        // Resolving from the widget's own palette would feed each result into the next: window
        // text bound to the tertiary label would go from 0.26 to about 0.07 on the second pass.
        const QPalette inherited = m_widget.parentWidget() && !m_widget.isWindow() ? m_widget.parentWidget()->palette()
                                                                                   : QApplication::palette(&m_widget);
        QPalette palette = m_widget.palette();
        for (const auto& [role, colour] : m_roles) {
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                QPalette source = inherited;
                // ChromeColour resolves in the palette's current group, so the group is selected
                // on a copy before each lookup.
                source.setCurrentColorGroup(group);
                palette.setColor(group, role, colour.resolved(source));
            }
        }
        // Setting the palette sends another PaletteChange; it changes nothing more.
        m_applying = true;
        m_widget.setPalette(palette);
        m_applying = false;
    }

    QWidget& m_widget;
    std::map<QPalette::ColorRole, ChromeColour> m_roles;
    bool m_applying = false;
};

} // namespace

void bindPaletteRole(QWidget& widget, QPalette::ColorRole role, ChromeColour colour)
{
    // Searching direct children only keeps a binding that belongs to a nested widget from being
    // taken for this one's.
    auto* binding = widget.findChild<PaletteRoleBinding*>(QString(), Qt::FindDirectChildrenOnly);
    if (!binding)
        binding = new PaletteRoleBinding(widget);
    binding->bind(role, colour);
}

} // namespace tarnwick

#include "ChromePalette.moc"
