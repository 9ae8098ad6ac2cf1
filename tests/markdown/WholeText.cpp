/*
 * Runs the preprocessor or the segmenter once over a complete text.
 */
#include "WholeText.h"

#include "markdown/source/MarkdownPreprocessor.h"

namespace tarnwick::test {

QString preprocessedMarkdown(const QString& markdown)
{
    MarkdownPreprocessor preprocessor;
    preprocessor.update(markdown);
    return preprocessor.text();
}

MarkdownSegmentation markdownSegments(const QString& markdown)
{
    QStringList lines = markdown.split(u'\n');
    // The last piece has no line break after it, so it is passed as the unfinished line; split()
    // yields one piece even for empty text.
    const QString last = lines.takeLast();
    MarkdownSegmenter segmenter;
    segmenter.addLines(lines);
    return segmenter.segments({last});
}

} // namespace tarnwick::test
