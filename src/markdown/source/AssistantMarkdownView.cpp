#include "markdown/source/AssistantMarkdownView.h"

#include "markdown/source/MarkdownPreprocessor.h"

using namespace Qt::StringLiterals;

namespace tarnwick {

QString AssistantMarkdownView::preprocessedMarkdown(const QString& markdown)
{
    MarkdownPreprocessor preprocessor;
    preprocessor.update(markdown);
    return preprocessor.text();
}

bool AssistantMarkdownView::canOpenMarkdownURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s;
}

} // namespace tarnwick
