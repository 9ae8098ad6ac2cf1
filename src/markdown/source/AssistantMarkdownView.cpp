/*
 * Decides whether a link may open by its scheme alone, whatever its case.
 */
#include "markdown/source/AssistantMarkdownView.h"

using namespace Qt::StringLiterals;

namespace tarnwick {

bool AssistantMarkdownView::canOpenMarkdownURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s;
}

} // namespace tarnwick
