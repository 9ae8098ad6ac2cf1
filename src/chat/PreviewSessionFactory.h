#pragma once

#include "model/ConversationSession.h"

namespace tarnwick {

// Builds the preview conversation the environment asks for: TARNWICK_ALIGNMENT_PREVIEW=1 the
// alignment one, else TARNWICK_MARKDOWN_PREVIEW=1 the Markdown one, else the screenshot one, whose
// mock screenshot is written to "tarnwick-preview.png" in a private folder of the runtime (else
// temporary) directory.
namespace PreviewSessionFactory {

ConversationSession makeSession();

} // namespace PreviewSessionFactory

} // namespace tarnwick
