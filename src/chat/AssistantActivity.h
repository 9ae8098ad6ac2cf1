#pragma once

#include <QString>

namespace tarnwick {

// The activity headline shown in place of an assistant message that has no text yet.
struct AssistantActivity {
    QString headline;

    friend bool operator==(const AssistantActivity&, const AssistantActivity&) = default;
};

} // namespace tarnwick
