#pragma once

#include "model/RawValue.h"

#include <QString>

namespace tarnwick {

// The answer style; it chooses the lead sentences of the instruction text.
enum class AssistantStyle { standard, concise, professional, friendly, detailed };

template <> struct RawValues<AssistantStyle> {
    static constexpr std::array cases {
        RawValueCase<AssistantStyle> {AssistantStyle::standard, u"default"},
        RawValueCase<AssistantStyle> {AssistantStyle::concise, u"concise"},
        RawValueCase<AssistantStyle> {AssistantStyle::professional, u"professional"},
        RawValueCase<AssistantStyle> {AssistantStyle::friendly, u"friendly"},
        RawValueCase<AssistantStyle> {AssistantStyle::detailed, u"detailed"},
    };
};

QString popupTitle(AssistantStyle style);

// The style's part of the instruction text: its lead, the attachment sentence and, for the
// standard style only, a closing sentence.
QString instructions(AssistantStyle style, bool hasAttachments);

} // namespace tarnwick
