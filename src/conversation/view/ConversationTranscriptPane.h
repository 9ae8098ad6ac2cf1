#pragma once

#include "conversation/view/ConversationSurfaceStyle.h"

#include <QWidget>

#include <memory>

namespace tarnwick {

class ChatViewModel;

// The place of the transcript above the composer: the scrolling list of a conversation's messages,
// reading what it shows from its view model when the surface tells it to look again.
class ConversationTranscriptPane : public QWidget {
    Q_OBJECT

public:
    // Brings the rows and the scroll position up to date with the view model's state. The last step
    // of every render of the surface, never inside the view model's change callback.
    virtual void rebuildMessages() = 0;

protected:
    using QWidget::QWidget;
};

// The transcript of a surface bound to its view model, as a child of `parent`.
ConversationTranscriptPane* makeConversationTranscriptPane(
    const std::shared_ptr<ChatViewModel>& viewModel, ConversationSurfaceStyle surfaceStyle, QWidget* parent);

} // namespace tarnwick
