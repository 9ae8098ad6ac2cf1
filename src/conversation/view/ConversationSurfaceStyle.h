#pragma once

namespace tarnwick {

// Where a conversation is shown: the Quick Chat overlay (rounded, its transcript clear of the hover
// controls along the top) or a main conversation window.
enum class ConversationSurfaceStyle { overlay, mainWindow };

} // namespace tarnwick
