/*
 * Defines three preferences about the shape and depth of an answer, each with a table of raw
 * values. rawValue and fromRawValue search these tables, which links the enumerators to the text
 * in the settings file.
 */
#pragma once

#include "model/RawValue.h"

#include <QString>

namespace tarnwick {

// Chooses a sentence of the instruction text.
enum class ResponseFormatPreference { automatic, preferLists, preferParagraphs };

// The raw values of these two go to the backend as they are.
enum class ResponseVerbosity { low, medium, high };
enum class ReasoningEffort { low, medium, high };

// These strings are what the settings file holds, so renaming one makes a stored choice fall back
// to the default. The first is "auto", not the enumerator's name.
template <> struct RawValues<ResponseFormatPreference> {
    static constexpr std::array cases {
        RawValueCase<ResponseFormatPreference> {ResponseFormatPreference::automatic, u"auto"},
        RawValueCase<ResponseFormatPreference> {ResponseFormatPreference::preferLists, u"preferLists"},
        RawValueCase<ResponseFormatPreference> {ResponseFormatPreference::preferParagraphs, u"preferParagraphs"},
    };
};

// An enumerator without a row here would compile, but rawValue would return an empty string for
// it.
template <> struct RawValues<ResponseVerbosity> {
    static constexpr std::array cases {
        RawValueCase<ResponseVerbosity> {ResponseVerbosity::low, u"low"},
        RawValueCase<ResponseVerbosity> {ResponseVerbosity::medium, u"medium"},
        RawValueCase<ResponseVerbosity> {ResponseVerbosity::high, u"high"},
    };
};

template <> struct RawValues<ReasoningEffort> {
    static constexpr std::array cases {
        RawValueCase<ReasoningEffort> {ReasoningEffort::low, u"low"},
        RawValueCase<ReasoningEffort> {ReasoningEffort::medium, u"medium"},
        RawValueCase<ReasoningEffort> {ReasoningEffort::high, u"high"},
    };
};

QString popupTitle(ResponseFormatPreference preference);
QString popupTitle(ResponseVerbosity verbosity);
QString popupTitle(ReasoningEffort effort);

} // namespace tarnwick
