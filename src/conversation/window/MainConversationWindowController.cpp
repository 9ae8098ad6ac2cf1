#include "conversation/window/MainConversationWindowController.h"

#include "chat/ChatViewModel.h"
#include "conversation/placement/MainWindowPlacement.h"
#include "conversation/view/ConversationViewController.h"
#include "conversation/window/TarnwickMainWindow.h"
#include "platform/activation/WindowFrameExtents.h"
#include "support/RunCallback.h"

#include <QPointer>
#include <QUuid>

namespace tarnwick {

MainConversationWindowController::MainConversationWindowController(std::shared_ptr<ChatViewModel> viewModel,
    const std::optional<QRect>& initialFrame, const ScreenProviding& screens, Callback onAddScreenshot,
    Callback onClose)
    : m_viewModel(std::move(viewModel)),
      m_captureRouteID(QStringLiteral("main-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_onAddScreenshot(std::move(onAddScreenshot)),
      m_onClose(std::move(onClose)),
      m_window(new TarnwickMainWindow)
{
    // The frame's extents are asked for before the window is shown, so the title bar is placed on
    // the screen from the start.
    m_window->winId();
    const QRect content
        = MainWindowPlacement::contentRect(initialFrame, screens, windowFrameExtents(*m_window->windowHandle()));
    m_window->setMinimumSize(m_window->minimumSize().boundedTo(content.size()));
    m_window->setGeometry(content);
    m_viewController = std::make_unique<ConversationViewController>(
        m_viewModel, ConversationViewController::SurfaceStyle::mainWindow);
    m_window->setCentralWidget(m_viewController->view());
    const QPointer<MainConversationWindowController> self(this);
    m_window->onAddScreenshot = [self] {
        MainConversationWindowController* const controller = self;
        if (!controller)
            return;
        // The callback may end this controller.
        runCallback(controller->m_onAddScreenshot, *controller);
    };
    m_window->onWillClose = [self] {
        if (self)
            self->windowWillClose();
    };
}

MainConversationWindowController::~MainConversationWindowController()
{
    // Released on a later turn than any of its handlers: the window can go at once.
    delete m_window;
}

void MainConversationWindowController::focusComposer()
{
    m_viewController->focusComposer();
}

void MainConversationWindowController::windowWillClose()
{
    if (std::exchange(m_closed, true))
        return;
    m_viewModel->onCaptureCompleted = nullptr;
    m_viewModel->onCaptureFailed = nullptr;
    m_viewModel->onCaptureCancelled = nullptr;
    m_viewModel->onChange = nullptr;
    m_viewModel->perform(ChatViewActions::CloseConversation {});
    runCallback(m_onClose, *this);
}

} // namespace tarnwick
