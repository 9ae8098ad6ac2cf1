/*
 * Names the empty transcript widget and keeps it from shrinking below its least height.
 */
#include "conversation/view/PlaceholderTranscriptView.h"

namespace tarnwick {

PlaceholderTranscriptView::PlaceholderTranscriptView(QWidget* parent) : ConversationTranscriptView(parent)
{
    setObjectName(QStringLiteral("transcriptView"));
    setMinimumHeight(minimumHeight);
}

} // namespace tarnwick
