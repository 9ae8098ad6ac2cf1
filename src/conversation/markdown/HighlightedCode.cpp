/*
 * Turns highlighted HTML into runs of scope, start and length, while rebuilding the plain text
 * beside them. A stack holds the open spans, and text.size() serves as the current position in the
 * code. Any unexpected tag, an unfinished entity or a difference from the code gives up the whole
 * result.
 */
#include "conversation/markdown/HighlightedCode.h"

#include "conversation/markdown/HtmlEntities.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwick {

std::optional<QList<HighlightSpan>> highlightSpans(const QString& html, const QString& code)
{
    static const QString open = u"<span class=\""_s;
    static const QString close = u"</span>"_s;
    QList<HighlightSpan> spans;
    QString text;
    // Open spans: their scope and where their text began. Inner spans win over outer ones, so an
    // outer span's text is cut into runs around its children.
    std::vector<std::pair<QString, qsizetype>> stack;
    // Ends the innermost span's current run at the present text length; an empty run is dropped.
    const auto flush = [&] {
        if (!stack.empty() && text.size() > stack.back().second)
            spans.append({stack.back().second, text.size() - stack.back().second, stack.back().first});
    };
    qsizetype i = 0;
    while (i < html.size()) {
        if (html.at(i) == u'<') {
            if (QStringView(html).sliced(i).startsWith(open)) {
                const qsizetype quote = html.indexOf(u'"', i + open.size());
                if (quote < 0 || quote + 1 >= html.size() || html.at(quote + 1) != u'>')
                    return std::nullopt;
                flush();
                QString scope = html.sliced(i + open.size(), quote - i - open.size());
                scope.remove(u"hljs-"_s);
                stack.emplace_back(scope, text.size());
                i = quote + 2;
            } else if (QStringView(html).sliced(i).startsWith(close) && !stack.empty()) {
                flush();
                stack.pop_back();
                // The outer span resumes after its child. With x in scope a, y in an inner scope b
                // and z in a again, the runs are a at 0, b at 1 and a at 2, each one long.
                if (!stack.empty())
                    stack.back().second = text.size();
                i += close.size();
            } else {
                return std::nullopt;
            }
        } else if (html.at(i) == u'&') {
            const qsizetype end = html.indexOf(u';', i);
            if (end < 0)
                return std::nullopt;
            text += decodedHtmlEntity(QStringView(html).sliced(i, end - i + 1));
            i = end + 1;
        } else {
            const qsizetype next = std::min(html.indexOf(u'<', i) < 0 ? html.size() : html.indexOf(u'<', i),
                html.indexOf(u'&', i) < 0 ? html.size() : html.indexOf(u'&', i));
            text += QStringView(html).sliced(i, next - i);
            i = next;
        }
    }
    // A span left open means the output was cut short, so it is refused even when the text
    // matches.
    if (!stack.empty() || text != code)
        return std::nullopt;
    return spans;
}

} // namespace tarnwick
