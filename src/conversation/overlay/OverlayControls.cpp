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

namespace tarnwick {
namespace {

using namespace ConversationChrome;

constexpr int closeLeading = 16;
constexpr int closeTop = 10;
constexpr int utilityTrailing = 17;
constexpr int utilityTop = 4;
constexpr int utilitySpacing = 8;
constexpr ChromeColour closeTint {SemanticColour::white, 0.92};

} // namespace

OverlayControls::OverlayControls(OverlayBackgroundView& root, Actions actions, std::chrono::milliseconds hideDelay,
    std::shared_ptr<AnimationClock> clock)
    : QObject(&root),
      m_root(root),
      m_actions(std::move(actions)),
      m_clock(clock ? std::move(clock) : std::make_shared<QtAnimationClock>()),
      m_visibility(
          *m_clock, hideDelay, [this](OverlayControlsVisibility::Presentation presentation) { apply(presentation); })
{
    m_bar = new OverlayControlsBarView(&m_root);
    m_bar->setObjectName(QStringLiteral("overlayControlsBar"));
    m_opacity = new QGraphicsOpacityEffect(m_bar);
    m_opacity->setOpacity(0);
    m_bar->setGraphicsEffect(m_opacity);
    m_bar->hide();

    m_closeChrome = new OverlayCloseButtonChromeView(m_bar);
    m_closeChrome->resize(overlayCloseButtonSize, overlayCloseButtonSize);
    m_closeButton = makeButton(*m_closeChrome, m_actions.close);
    m_closeButton->setObjectName(QStringLiteral("overlayCloseButton"));
    m_closeButton->setSymbol(ConversationSymbol::xmark, overlayCloseSymbolPointSize);
    m_closeButton->setTint(closeTint);
    m_closeButton->setAccessibleName(QStringLiteral("Close Conversation"));
    m_closeButton->setToolTip(plainToolTip(QStringLiteral("Close")));
    m_closeButton->onHoverChanged = [chrome = QPointer(m_closeChrome)](FirstMouseButton&, bool inside) {
        if (chrome)
            chrome->setHover(inside);
    };

    m_openChrome = new OverlayUtilityButtonChromeView(m_bar);
    m_openChrome->resize(overlayUtilityButtonSize, overlayUtilityButtonSize);
    m_openButton = makeButton(*m_openChrome, m_actions.openInMainWindow);
    m_openButton->setObjectName(QStringLiteral("overlayOpenInMainWindowButton"));
    m_openButton->setSymbol(ConversationSymbol::squareOnSquare, overlayUtilitySymbolPointSize);
    m_openButton->setAccessibleName(QStringLiteral("Open in Main Window"));
    m_openButton->setToolTip(plainToolTip(QStringLiteral("Open in Main Window (Ctrl+O)")));
    m_openButton->setAccessibleDescription(
        QStringLiteral("Moves this conversation into a persistent main window. Keyboard shortcut: Control O."));
    configureUtilityButton(*m_openChrome, *m_openButton);

    m_newChatChrome = new OverlayUtilityButtonChromeView(m_bar);
    m_newChatChrome->resize(overlayUtilityButtonSize, overlayUtilityButtonSize);
    m_newChatButton = makeButton(*m_newChatChrome, m_actions.newChat);
    m_newChatButton->setObjectName(QStringLiteral("overlayNewChatButton"));
    m_newChatButton->setSymbol(ConversationSymbol::squareAndPencil, overlayUtilitySymbolPointSize);
    m_newChatButton->setAccessibleName(QStringLiteral("New Chat"));
    m_newChatButton->setToolTip(plainToolTip(QStringLiteral("New Chat (Ctrl+N)")));
    m_newChatButton->setAccessibleDescription(
        QStringLiteral("Starts a new overlay chat. Keyboard shortcut: Control N."));
    configureUtilityButton(*m_newChatChrome, *m_newChatButton);

    m_root.onHoverChanged = [self = QPointer(this)](bool inside) {
        if (self)
            self->handleHover(inside);
    };
    m_root.installEventFilter(this);
    layoutBar();
}

FirstMouseButton* OverlayControls::makeButton(QWidget& chrome, const std::function<void()>& action)
{
    auto* button = new FirstMouseButton(&chrome);
    button->setGeometry(chrome.rect());
    connect(button, &QAbstractButton::clicked, this, [action] {
        // The action may end the overlay; nothing of the controls is touched afterwards.
        if (action)
            action();
    });
    return button;
}

void OverlayControls::configureUtilityButton(OverlayUtilityButtonChromeView& chrome, FirstMouseButton& button)
{
    button.setTint(SemanticColour::secondaryLabel);
    button.onHoverChanged = [chrome = QPointer(&chrome)](FirstMouseButton& hovered, bool inside) {
        hovered.setTint(inside ? SemanticColour::label : SemanticColour::secondaryLabel);
        if (chrome)
            chrome->setHover(inside);
    };
}

qreal OverlayControls::opacity() const
{
    return m_bar->isHidden() ? 0.0 : m_visibility.presentation().opacity;
}

bool OverlayControls::isMouseInsideConversation() const
{
    return m_root.isVisible() && m_root.rect().contains(m_root.mapFromGlobal(QCursor::pos()));
}

void OverlayControls::handleHover(bool inside)
{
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
    return false;
}

void OverlayControls::apply(OverlayControlsVisibility::Presentation presentation)
{
    if (!m_bar)
        return;
    if (!presentation.visible) {
        m_bar->hide();
        return;
    }
    m_opacity->setOpacity(presentation.opacity);
    // Drawing through the effect costs an offscreen pass; a fully shown bar needs none.
    m_opacity->setEnabled(presentation.opacity < 1.0);
    m_bar->show();
    m_bar->raise();
}

void OverlayControls::layoutBar()
{
    const int width = m_root.width();
    m_bar->setGeometry(0, 0, width, overlayControlsHeight);
    m_closeChrome->move(closeLeading, closeTop);
    const int newChatX = width - utilityTrailing - overlayUtilityButtonSize;
    m_newChatChrome->move(newChatX, utilityTop);
    m_openChrome->move(newChatX - utilitySpacing - overlayUtilityButtonSize, utilityTop);
}

} // namespace tarnwick
