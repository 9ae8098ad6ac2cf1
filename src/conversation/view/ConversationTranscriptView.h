#pragma once

#include "conversation/view/ConversationSurfaceStyle.h"

#include <QWidget>

#include <memory>

namespace tarnwick {

class ChatViewModel;

// The scrolling list of a conversation's messages above the composer. It reads what it shows from
// its view model; the surface tells it when to look again.
class ConversationTranscriptView : public QWidget {
    Q_OBJECT

public:
    // Brings the rows and the scroll position up to date with the view model's state. The last step
    // of every render of the surface, never inside the view model's change callback.
    virtual void rebuildMessages() = 0;

protected:
    using QWidget::QWidget;
};

// The transcript of a surface, as a child of `parent`.
ConversationTranscriptView* makeConversationTranscriptView(
    const std::shared_ptr<ChatViewModel>& viewModel, ConversationSurfaceStyle surfaceStyle, QWidget* parent);

} // namespace tarnwick
