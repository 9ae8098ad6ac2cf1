#pragma once

#include "conversation/view/ConversationTranscriptView.h"

namespace tarnwick {

// Holds the transcript's place until the list of messages exists: takes the spare height, shows
// nothing.
class PlaceholderTranscriptView final : public ConversationTranscriptView {
    Q_OBJECT

public:
    // The least height of the transcript.
    static constexpr int minimumHeight = 240;

    explicit PlaceholderTranscriptView(QWidget* parent = nullptr);

    void rebuildMessages() override { }
};

} // namespace tarnwick
