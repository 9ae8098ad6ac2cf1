#pragma once

#include <QMetaObject>
#include <QString>

#include <optional>
#include <vector>

class QTextDocument;

namespace tarnwick {

// The text of `document` between two positions as a reader copies it: formulas as their TeX, a
// line per block, and what takes no room (kept rows, collapsed blocks, word joiners) left out.
QString shownText(const QTextDocument& document, int from, int to);

// The shown text of a whole document, kept as it changes: asked for again, it walks only the
// blocks from the first one that changed since, so an answer that grows at its end costs what
// its end costs, not its length.
class ShownDocumentText {
public:
    explicit ShownDocumentText(const QTextDocument& document);
    ~ShownDocumentText();
    ShownDocumentText(const ShownDocumentText&) = delete;
    ShownDocumentText& operator=(const ShownDocumentText&) = delete;

    // shownText() of the whole document as it is now.
    const QString& text();

private:
    struct ShownBlock {
        int position = 0; // where the block begins in the document
        qsizetype end = 0; // where its text ends in the shown text
    };

    const QTextDocument& m_document;
    QMetaObject::Connection m_changes;
    QString m_text;
    std::vector<ShownBlock> m_blocks;
    // The first document position changed since the text was last made.
    std::optional<int> m_changedFrom = 0;
};

} // namespace tarnwick
