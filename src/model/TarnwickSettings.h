#pragma once

#include "model/AssistantStyle.h"
#include "model/ResponsePreferences.h"
#include "model/TarnwickHotKey.h"
#include "model/TarnwickModel.h"

#include <QString>
#include <QUrl>

namespace tarnwick {

// The user's preferences as one value; the store makes a fresh one on every load.
struct TarnwickSettings {
    static constexpr double minimumChatFontSize = 12;
    static constexpr double maximumChatFontSize = 20;
    static constexpr double defaultChatFontSize = 13;

    TarnwickHotKey captureHotKey = TarnwickHotKey::defaultCapture();
    TarnwickHotKey overlayHotKey = TarnwickHotKey::defaultOverlay();
    AssistantStyle assistantStyle = AssistantStyle::standard;
    TarnwickModel defaultModel = TarnwickModel::gpt54Mini;
    QString customInstructions; // kept exactly as typed
    ResponseFormatPreference responseFormatPreference = ResponseFormatPreference::automatic;
    ResponseVerbosity responseVerbosity = ResponseVerbosity::medium;
    ReasoningEffort reasoningEffort = ReasoningEffort::medium;
    QUrl screenshotDirectory; // a local-file URL
    double chatFontSize = defaultChatFontSize;

    // The whole instruction text of one request.
    QString instructions(bool hasAttachments) const;

    // The user's Desktop folder, else the home folder's "Desktop"; evaluated afresh at each call.
    static QUrl defaultDesktopDirectory();

    friend bool operator==(const TarnwickSettings&, const TarnwickSettings&) = default;
};

} // namespace tarnwick
