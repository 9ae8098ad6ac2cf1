#pragma once

#include "conversation/view/ConversationTranscriptPane.h"

namespace tarnwick {

class ConversationTranscriptView;

// The transcript over one view model: shows its state at the chat font size of its settings and
// hands the rows' quota and removal actions back to it. Holds the view model weakly: the view
// model may move to another surface while this pane waits for deletion.
class ViewModelTranscriptPane final : public ConversationTranscriptPane {
    Q_OBJECT

public:
    ViewModelTranscriptPane(
        const std::shared_ptr<ChatViewModel>& viewModel, ConversationSurfaceStyle surfaceStyle, QWidget* parent);

    void rebuildMessages() override;

private:
    std::weak_ptr<ChatViewModel> m_viewModel;
    ConversationTranscriptView* m_transcript;
};

} // namespace tarnwick
