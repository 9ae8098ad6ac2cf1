#pragma once

#include "conversation/placement/ScreenProviding.h"
#include "conversation/window/TarnwickMainWindow.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

class ChatViewModel;
class ConversationViewController;

// The main window of one conversation, the home a conversation moves to from the overlay. Made
// hidden; closing the window ends the conversation. GUI thread only; its owner releases it with
// deleteLater(), since its callbacks may end it.
class MainConversationWindowController final : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(MainConversationWindowController& controller)>;

    // `initialFrame`, in screen coordinates: the promoted panel's frame, or the preview's.
    MainConversationWindowController(std::shared_ptr<ChatViewModel> viewModel, const std::optional<QRect>& initialFrame,
        const ScreenProviding& screens, Callback onAddScreenshot = {}, Callback onClose = {});
    ~MainConversationWindowController() override;

    const std::shared_ptr<ChatViewModel>& viewModel() const { return m_viewModel; }
    // "main-" and a new UUID: the window's identity in capture routing.
    const QString& captureRouteID() const { return m_captureRouteID; }
    TarnwickMainWindow& window() const { return *m_window; }
    ConversationViewController& viewController() const { return *m_viewController; }

    // Gives the composer the keyboard focus once the window is shown.
    void focusComposer();

private:
    void windowWillClose();

    const std::shared_ptr<ChatViewModel> m_viewModel;
    const QString m_captureRouteID;
    const Callback m_onAddScreenshot;
    const Callback m_onClose;
    // Owned: made in the constructor, deleted in the destructor.
    TarnwickMainWindow* const m_window;
    std::unique_ptr<ConversationViewController> m_viewController;
    bool m_closed = false;
};

} // namespace tarnwick
