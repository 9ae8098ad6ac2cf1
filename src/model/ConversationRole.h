#pragma once

#include "model/RawValue.h"

namespace tarnwick {

// Who speaks; the raw value is also the role of an input message on the wire.
enum class ConversationRole { user, assistant };

template <> struct RawValues<ConversationRole> {
    static constexpr std::array cases {
        RawValueCase<ConversationRole> {ConversationRole::user, u"user"},
        RawValueCase<ConversationRole> {ConversationRole::assistant, u"assistant"},
    };
};

} // namespace tarnwick
