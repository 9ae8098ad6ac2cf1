#pragma once

#include "markdown/document/MarkdownStyle.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <md4c.h>

#include <vector>

namespace tarnwick {

// The lists open where the builder is: how far in they set the text, and the marker of the item
// that begins (a bullet, a number, a task's box), which goes in front of the item's first block.
class ListWriter {
public:
    explicit ListWriter(const MarkdownFormats& formats);

    // How many items each ordered list has, in the order the lists begin (md4c tells it only at
    // their end): a list's numbers take the room of its widest one.
    void setOrderedListLengths(std::vector<unsigned> lengths) { m_orderedListLengths = std::move(lengths); }

    void beginBulleted(const MD_BLOCK_UL_DETAIL* detail);
    void beginNumbered(const MD_BLOCK_OL_DETAIL* detail);
    void end();
    void beginItem(const MD_BLOCK_LI_DETAIL* item);

    // The room the markers of the outermost `levels` lists open take.
    qreal indent(std::size_t levels) const;
    // The innermost list is tight: its paragraphs are close together.
    bool tight() const { return !m_lists.empty() && m_lists.back().tight; }
    // An item's marker waits for the item's first block.
    bool hasMarker() const { return !m_marker.isEmpty(); }
    // Lets a block in `format` hang the waiting marker in front of its text.
    void hangMarker(QTextBlockFormat& format) const;
    // A block opens at `cursor`: the waiting marker goes at its start, in `format`.
    void openBlock(QTextCursor& cursor, const QTextCharFormat& format);
    // Before the first text of an item: a box the rewrite put at the start of a bulleted item
    // replaces its bullet.
    void takeBoxIntoMarker(QString& text);

private:
    struct List {
        bool ordered = false;
        bool tight = true;
        unsigned next = 1;
        qreal indent = 0; // room for the markers, before the items' text
    };

    QString nextMarker();
    QString bullet() const;

    const MarkdownFormats& m_formats;
    std::vector<List> m_lists;
    std::vector<unsigned> m_orderedListLengths;
    std::size_t m_orderedLists = 0; // begun so far
    QString m_marker;
    QString m_box; // a numbered task's box, after its number
    bool m_itemStarts = false; // the next text is the first of a list item
};

} // namespace tarnwick
