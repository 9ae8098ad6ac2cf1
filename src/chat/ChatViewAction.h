#pragma once

#include "model/TarnwickModel.h"

#include <variant>

namespace tarnwick {

// The commands a surface sends to its view model.
namespace ChatViewActions {

// Into the current conversation when asked and one exists, else into a new one.
struct CaptureScreenshot {
    bool appendToCurrentSession = false;
    friend bool operator==(const CaptureScreenshot&, const CaptureScreenshot&) = default;
};
struct SelectModel {
    TarnwickModel model = TarnwickModel::gpt54Mini;
    friend bool operator==(const SelectModel&, const SelectModel&) = default;
};
struct SendCurrentInput {
    friend bool operator==(const SendCurrentInput&, const SendCurrentInput&) = default;
};
struct StopResponse {
    friend bool operator==(const StopResponse&, const StopResponse&) = default;
};
struct StartNewChat {
    friend bool operator==(const StartNewChat&, const StartNewChat&) = default;
};
struct CloseConversation {
    friend bool operator==(const CloseConversation&, const CloseConversation&) = default;
};
struct StartQuotaAction {
    friend bool operator==(const StartQuotaAction&, const StartQuotaAction&) = default;
};

} // namespace ChatViewActions

using ChatViewAction = std::variant<ChatViewActions::CaptureScreenshot, ChatViewActions::SelectModel,
    ChatViewActions::SendCurrentInput, ChatViewActions::StopResponse, ChatViewActions::StartNewChat,
    ChatViewActions::CloseConversation, ChatViewActions::StartQuotaAction>;

} // namespace tarnwick
