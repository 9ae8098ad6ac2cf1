#include "markdown/scripts/HighlightedCode.h"

#include "markdown/source/HTMLEntities.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {
// Longer than any entity highlight.js writes ("&quot;", "&#x27;").
constexpr qsizetype maximumEntityLength = 12;
} // namespace

std::optional<QList<HighlightSpan>> highlightSpans(const QString& html, const QString& code)
{
    static const QString open = u"<span class=\""_s;
    static const QString close = u"</span>"_s;
    QList<HighlightSpan> spans;
    // How much of the code the output has spelled so far; one pass, compared as it goes.
    qsizetype spelled = 0;
    // Open spans: their scope and where their text began. Inner spans win over outer ones, so an
    // outer span's text is cut into runs around its children.
    std::vector<std::pair<QString, qsizetype>> stack;
    const auto flush = [&] {
        if (!stack.empty() && spelled > stack.back().second)
            spans.append({stack.back().second, spelled - stack.back().second, stack.back().first});
    };
    const QStringView view(html);
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c == u'<') {
            if (view.sliced(i).startsWith(open)) {
                const qsizetype quote = html.indexOf(u'"', i + open.size());
                if (quote < 0 || quote + 1 >= html.size() || html.at(quote + 1) != u'>')
                    return std::nullopt;
                flush();
                QString scope = html.sliced(i + open.size(), quote - i - open.size());
                scope.remove(u"hljs-"_s);
                stack.emplace_back(scope, spelled);
                i = quote + 2;
            } else if (view.sliced(i).startsWith(close) && !stack.empty()) {
                flush();
                stack.pop_back();
                if (!stack.empty())
                    stack.back().second = spelled;
                i += close.size();
            } else {
                return std::nullopt;
            }
        } else if (c == u'&') {
            const qsizetype end = view.sliced(i, std::min(maximumEntityLength, html.size() - i)).indexOf(u';');
            if (end < 0)
                return std::nullopt;
            const QString decoded = decodedHTMLEntity(view.sliced(i, end + 1));
            if (!QStringView(code).sliced(spelled).startsWith(decoded))
                return std::nullopt;
            spelled += decoded.size();
            i += end + 1;
        } else {
            if (spelled >= code.size() || code.at(spelled) != c)
                return std::nullopt;
            ++spelled;
            ++i;
        }
    }
    if (!stack.empty() || spelled != code.size())
        return std::nullopt;
    return spans;
}

bool readHighlightedPiece(const QString& piece, qsizetype offset, const QString& html, ScriptValue& value)
{
    std::optional<QList<HighlightSpan>> spans = highlightSpans(html, piece);
    if (!spans)
        return false;
    value.bytes += spans->size() * qsizetype(sizeof(HighlightSpan) + 16);
    // Taken out of the value while appending, so that the runs so far are not copied.
    QList<HighlightSpan> joined = value.value.value<QList<HighlightSpan>>();
    value.value.clear();
    for (HighlightSpan& span : *spans) {
        span.start += offset;
        joined.append(std::move(span));
    }
    value.value = QVariant::fromValue(joined);
    return true;
}

} // namespace tarnwick
