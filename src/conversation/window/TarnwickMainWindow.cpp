/*
 * Builds the conversation window's frame: a fixed top toolbar whose camera button sits at the
 * trailing end, and a key handler that closes the window on its shortcut. The constructor does all
 * the set-up. Afterwards the owner hears from the window through two callbacks, one for a click on
 * the camera and one for a close event. Both members are read when they are needed, so they may be
 * assigned after construction.
 */
#include "conversation/window/TarnwickMainWindow.h"

#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/keys/SurfaceCommandShortcuts.h"
#include "conversation/keys/WindowKeyEquivalents.h"
#include "conversation/text/PlainText.h"
#include "support/RunCallback.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace tarnwick {
namespace {

// The camera drawn a little smaller than the button, as a toolbar image is scaled down to fit.
constexpr qreal addScreenshotSymbolPointSize = 17;

} // namespace

TarnwickMainWindow::TarnwickMainWindow()
{
    setObjectName(QStringLiteral("mainConversationWindow"));
    setWindowTitle(QStringLiteral("Tarnwick"));
    setMinimumSize(minimumWindowSize);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("tarnwick.mainConversationToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->toggleViewAction()->setVisible(false);
    // The style's own margin around the items counts towards the inset.
    const int styleMargin = m_toolbar->style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, m_toolbar)
        + m_toolbar->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, m_toolbar);
    // What the style adds by itself is taken off the wanted inset, so that the sum comes out
    // right: if the inset were 16 and the style added 4, 12 would be set. A style that adds more
    // than the inset gives 0, not a negative margin.
    m_toolbar->setContentsMargins(0, 0, std::max(0, addScreenshotTrailingInset - styleMargin), 0);
    // The empty widget expands into all the spare width and so pushes the button added after it to
    // the trailing end.
    auto* space = new QWidget(m_toolbar);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(space);

    m_addScreenshotButton = new FirstMouseButton(m_toolbar);
    m_addScreenshotButton->setObjectName(QStringLiteral("tarnwick.addScreenshot"));
    m_addScreenshotButton->setFixedSize(addScreenshotButtonSize, addScreenshotButtonSize);
    m_addScreenshotButton->setSymbol(ConversationSymbol::cameraViewfinder, addScreenshotSymbolPointSize);
    m_addScreenshotButton->setTint(SemanticColour::secondaryLabel);
    m_addScreenshotButton->setToolTip(plainToolTip(QStringLiteral("Add Screenshot")));
    m_addScreenshotButton->setAccessibleName(QStringLiteral("Add Screenshot"));
    m_addScreenshotButton->setAccessibleDescription(
        QStringLiteral("Capture another screenshot for this conversation."));
    m_addScreenshotButton->onHoverChanged = [](FirstMouseButton& button, bool inside) {
        button.setTint(inside ? SemanticColour::label : SemanticColour::secondaryLabel);
    };
    connect(m_addScreenshotButton, &QAbstractButton::clicked, this, [this] { runCallback(onAddScreenshot); });
    m_toolbar->addWidget(m_addScreenshotButton);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    WindowKeyEquivalents::installStandardTextEditing(*this, [this](const QKeyEvent& event) {
        if (!TarnwickKeyCommands::isCloseWindowShortcut(event))
            return false;
        // close() sends a close event, so the shortcut passes through closeEvent() and runs
        // onWillClose like any other way of closing.
        close();
        return true;
    });
}

void TarnwickMainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Stays the last statement: the owner may let go of the window from here.
    runCallback(onWillClose);
}

} // namespace tarnwick
