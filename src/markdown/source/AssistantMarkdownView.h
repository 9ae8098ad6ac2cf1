#pragma once

#include <QString>
#include <QUrl>

namespace tarnwick {

// The rules an answer's Markdown goes through before it is rendered; the widget that shows it is
// AssistantMarkdownContentView.
struct AssistantMarkdownView {
    // Rewrites display math between "$$" lines into "math" fences and task-list boxes into ballot
    // boxes, leaving fenced code alone. A pure function of the text; MarkdownPreprocessor does the
    // same while a text grows.
    static QString preprocessedMarkdown(const QString& markdown);

    // Only web and mail links open; any other scheme, or none, is dropped.
    static bool canOpenMarkdownURL(const QUrl& url);
};

} // namespace tarnwick
