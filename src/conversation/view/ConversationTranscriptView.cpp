/*
 * Makes the surface's transcript as a placeholder child of `parent`, whatever the view model and
 * surface style.
 */
#include "conversation/view/ConversationTranscriptView.h"
#include "conversation/view/PlaceholderTranscriptView.h"

namespace tarnwick {

ConversationTranscriptView* makeConversationTranscriptView(
    const std::shared_ptr<ChatViewModel>&, ConversationSurfaceStyle, QWidget* parent)
{
    return new PlaceholderTranscriptView(parent);
}

} // namespace tarnwick
