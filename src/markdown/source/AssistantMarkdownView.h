#pragma once

#include <QString>
#include <QUrl>

namespace tarnwick {

// The rules an answer's Markdown goes through before it is rendered; the widget that shows it is
// AssistantMarkdownContentView.
struct AssistantMarkdownView {
    // Only web and mail links open; any other scheme, or none, is dropped.
    static bool canOpenMarkdownURL(const QUrl& url);
};

} // namespace tarnwick
