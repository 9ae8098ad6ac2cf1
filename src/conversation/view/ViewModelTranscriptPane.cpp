/*
 * Wraps a transcript list in a pane without margins and ties it to a view model. A rebuild passes
 * the current state and font size down to the list, and the rows' actions come back up through
 * callbacks. Both directions lock the weak pointer first and do nothing once the view model is
 * gone.
 */
#include "conversation/view/ViewModelTranscriptPane.h"

#include "chat/ChatViewModel.h"
#include "conversation/transcript/ConversationTranscriptView.h"

#include <QVBoxLayout>

namespace tarnwick {

ConversationTranscriptPane* makeConversationTranscriptPane(
    const std::shared_ptr<ChatViewModel>& viewModel, ConversationSurfaceStyle surfaceStyle, QWidget* parent)
{
    return new ViewModelTranscriptPane(viewModel, surfaceStyle, parent);
}

ViewModelTranscriptPane::ViewModelTranscriptPane(
    const std::shared_ptr<ChatViewModel>& viewModel, ConversationSurfaceStyle surfaceStyle, QWidget* parent)
    : ConversationTranscriptPane(parent),
      m_viewModel(viewModel),
      m_transcript(new ConversationTranscriptView(surfaceStyle == ConversationSurfaceStyle::overlay
              ? ConversationTranscriptView::overlayTopInset
              : ConversationTranscriptView::mainWindowTopInset))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_transcript);
    // The pane takes over the list's policy, so an outer layout sizes it as it would the list.
    setSizePolicy(m_transcript->sizePolicy());
    // The callbacks capture the weak pointer and not the pane, so they do not extend the view
    // model's life.
    m_transcript->onStartQuotaAction = [model = m_viewModel] {
        if (const std::shared_ptr<ChatViewModel> owner = model.lock())
            owner->startQuotaAction();
    };
    m_transcript->onRemoveAttachment = [model = m_viewModel](const QUuid& attachmentID) {
        if (const std::shared_ptr<ChatViewModel> owner = model.lock())
            owner->removeAttachment(attachmentID);
    };
}

void ViewModelTranscriptPane::rebuildMessages()
{
    if (const std::shared_ptr<ChatViewModel> viewModel = m_viewModel.lock())
        m_transcript->rebuildMessages(viewModel->state(), viewModel->currentSettings().chatFontSize);
}

} // namespace tarnwick
