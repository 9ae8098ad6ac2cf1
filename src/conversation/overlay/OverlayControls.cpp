/*
 * Builds a three-button bar along the overlay's top edge and shows or hides it as the pointer
 * comes and goes. The root reports hover changes, and an event filter on it adds resizes and the
 * case of appearing under a resting pointer. The hover and show cases feed a visibility state
 * machine, which decides on opacity and timing and reports back through apply(). Clicks go
 * straight to the actions given at construction. The widgets hang in the root's tree, so they go
 * with it.
 */
#include "conversation/overlay/OverlayControls.h"

#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/ConversationChromeViews.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/overlay/QtAnimationClock.h"
#include "conversation/text/PlainText.h"

#include <QCursor>
#include <QEvent>
#include <QGraphicsOpacityEffect>

#include <optional>

namespace tarnwick {
namespace {

using namespace ConversationChrome;

constexpr int closeLeading = 16;
constexpr int closeTop = 10;
constexpr int utilityTrailing = 17;
constexpr int utilityTop = 4;
constexpr int utilitySpacing = 8;

// One control of the bar: its button's names, symbol and tints.
struct ControlDescription {
    QString objectName;
    ConversationSymbol symbol;
    qreal symbolPointSize;
    // The tint at rest, restored when the pointer leaves a button that has a hover tint.
    ChromeColour tint;
    // None: the tint stays while the pointer is over the button.
    std::optional<ChromeColour> hoverTint;
    QString accessibleName;
    QString toolTip;
    // Becomes the button's accessible description; empty for the close button.
    QString help;
};

ControlDescription closeControl()
{
    return {QStringLiteral("overlayCloseButton"), ConversationSymbol::xmark, overlayCloseSymbolPointSize,
        ChromeColour(SemanticColour::white, 0.92), std::nullopt, QStringLiteral("Close Conversation"),
        QStringLiteral("Close"), {}};
}

ControlDescription openInMainWindowControl()
{
    return {QStringLiteral("overlayOpenInMainWindowButton"), ConversationSymbol::squareOnSquare,
        overlayUtilitySymbolPointSize, SemanticColour::secondaryLabel, SemanticColour::label,
        QStringLiteral("Open in Main Window"), QStringLiteral("Open in Main Window (Ctrl+O)"),
        QStringLiteral("Moves this conversation into a persistent main window. Keyboard shortcut: Control O.")};
}

ControlDescription newChatControl()
{
    return {QStringLiteral("overlayNewChatButton"), ConversationSymbol::squareAndPencil, overlayUtilitySymbolPointSize,
        SemanticColour::secondaryLabel, SemanticColour::label, QStringLiteral("New Chat"),
        QStringLiteral("New Chat (Ctrl+N)"),
        QStringLiteral("Starts a new overlay chat. Keyboard shortcut: Control N.")};
}

// A button filling `chrome`, described by `control`, that runs `action` when clicked.
FirstMouseButton* makeButton(
    HoverChromeView& chrome, const ControlDescription& control, const std::function<void()>& action)
{
    auto* button = new FirstMouseButton(&chrome);
    // The size is copied once, so the chrome must have its final size before this call, which is
    // why the constructor resizes each chrome first.
    button->setGeometry(chrome.rect());
    button->setObjectName(control.objectName);
    button->setSymbol(control.symbol, control.symbolPointSize);
    button->setTint(control.tint);
    button->setAccessibleName(control.accessibleName);
    button->setToolTip(plainToolTip(control.toolTip));
    button->setAccessibleDescription(control.help);
    // The tints are copied because the callers pass a temporary description that is gone before
    // the first hover.
    button->onHoverChanged = [chrome = QPointer(&chrome), tint = control.tint, hoverTint = control.hoverTint](
                                 FirstMouseButton& hovered, bool inside) {
        if (hoverTint)
            hovered.setTint(inside ? *hoverTint : tint);
        if (chrome)
            chrome->setHover(inside);
    };
    // The connection holds its own copy of the action and ends with the button, its context
    // object.
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        // The action may end the overlay; nothing of the controls is touched afterwards.
        if (action)
            action();
    });
    return button;
}

} // namespace

// The bar becomes this object's parent, so it must exist first: it is created under the root and
// handed to the private constructor.
OverlayControls::OverlayControls(OverlayBackgroundView& root, Actions actions, std::chrono::milliseconds hideDelay,
    std::shared_ptr<AnimationClock> clock)
    : OverlayControls(root, *new OverlayControlsBarView(&root), std::move(actions), hideDelay, std::move(clock))
{
}

// m_visibility keeps a reference to the clock, so m_clock must stay declared before it: built
// earlier, destroyed later. The callback may capture this object here because the state machine
// does not call it while being constructed.
OverlayControls::OverlayControls(OverlayBackgroundView& root, OverlayControlsBarView& bar, Actions actions,
    std::chrono::milliseconds hideDelay, std::shared_ptr<AnimationClock> clock)
    : QObject(&bar),
      m_root(root),
      m_bar(bar),
      m_actions(std::move(actions)),
      m_clock(clock ? std::move(clock) : std::make_shared<QtAnimationClock>()),
      m_visibility(
          *m_clock, hideDelay, [this](OverlayControlsVisibility::Presentation presentation) { apply(presentation); })
{
    m_bar.setObjectName(QStringLiteral("overlayControlsBar"));
    // Hidden at opacity 0 matches the state machine's initial presentation. It reports only
    // changes, so a bar that started otherwise would stay wrong until the first one.
    auto* opacity = new QGraphicsOpacityEffect(&m_bar);
    opacity->setOpacity(0);
    m_bar.setGraphicsEffect(opacity);
    m_opacity = opacity;
    m_bar.hide();

    m_closeChrome = new OverlayCloseButtonChromeView(&m_bar);
    m_closeChrome->resize(overlayCloseButtonSize, overlayCloseButtonSize);
    m_closeButton = makeButton(*m_closeChrome, closeControl(), m_actions.close);
    m_openChrome = new OverlayUtilityButtonChromeView(&m_bar);
    m_openChrome->resize(overlayUtilityButtonSize, overlayUtilityButtonSize);
    m_openButton = makeButton(*m_openChrome, openInMainWindowControl(), m_actions.openInMainWindow);
    m_newChatChrome = new OverlayUtilityButtonChromeView(&m_bar);
    m_newChatChrome->resize(overlayUtilityButtonSize, overlayUtilityButtonSize);
    m_newChatButton = makeButton(*m_newChatChrome, newChatControl(), m_actions.newChat);

    // The root keeps this callback and can outlive the controls, hence the guarded pointer.
    m_root.onHoverChanged = [self = QPointer(this)](bool inside) {
        if (self)
            self->handleHover(inside);
    };
    m_root.installEventFilter(this);
    // The filter sees only later resizes, so the root's present size is applied here.
    layoutBar();
}

qreal OverlayControls::opacity() const
{
    // isHidden() concerns the bar itself: inside a root that is not on screen, a bar that was
    // shown still reports its opacity.
    return m_bar.isHidden() ? 0.0 : m_visibility.presentation().opacity;
}

bool OverlayControls::isMouseInsideConversation() const
{
    // Visibility is tested first because the cursor can lie within the rectangle of a root that is
    // not shown.
    return m_root.isVisible() && m_root.rect().contains(m_root.mapFromGlobal(QCursor::pos()));
}

void OverlayControls::handleHover(bool inside)
{
    // A leave is checked against the actual cursor position, so moving onto one of the root's
    // children keeps the bar instead of starting the hide delay.
    if (inside)
        m_visibility.pointerEntered();
    else
        m_visibility.pointerExited(isMouseInsideConversation());
}

bool OverlayControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_root)
        return false;
    if (event->type() == QEvent::Resize) {
        layoutBar();
    } else if (event->type() == QEvent::Show && isMouseInsideConversation()) {
        // An overlay that appears under a resting pointer gets no enter event.
        m_visibility.showAtOnce();
    }
    // The filter just watches; returning false lets the root handle the event as well.
    return false;
}

void OverlayControls::apply(OverlayControlsVisibility::Presentation presentation)
{
    if (!presentation.visible) {
        m_bar.hide();
        return;
    }
    if (QGraphicsOpacityEffect* const opacity = m_opacity) {
        // Opacity is set before the bar is shown, since hiding leaves the effect at its last value
        // and the bar would otherwise reappear with it.
        opacity->setOpacity(presentation.opacity);
        // Drawing through the effect costs an offscreen pass; a fully shown bar needs none.
        opacity->setEnabled(presentation.opacity < 1.0);
    }
    m_bar.show();
    m_bar.raise();
}

void OverlayControls::layoutBar()
{
    const int width = m_root.width();
    m_bar.setGeometry(0, 0, width, overlayControlsHeight);
    m_closeChrome->move(closeLeading, closeTop);
    // Placed from the right edge inwards: in a root 400 wide, New Chat ends at x = 383 (400 - 17),
    // and the other utility button ends 8 before New Chat begins, whatever the button size.
    const int newChatX = width - utilityTrailing - overlayUtilityButtonSize;
    m_newChatChrome->move(newChatX, utilityTop);
    m_openChrome->move(newChatX - utilitySpacing - overlayUtilityButtonSize, utilityTop);
}

} // namespace tarnwick
