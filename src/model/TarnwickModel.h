#pragma once

#include "model/RawValue.h"

namespace tarnwick {

// The model a conversation talks to; the raw value is the backend's model identifier.
enum class TarnwickModel { gpt54Mini, gpt55 };

template <> struct RawValues<TarnwickModel> {
    static constexpr std::array cases {
        RawValueCase<TarnwickModel> {TarnwickModel::gpt54Mini, u"gpt-5.4-mini"},
        RawValueCase<TarnwickModel> {TarnwickModel::gpt55, u"gpt-5.5"},
    };
};

} // namespace tarnwick
