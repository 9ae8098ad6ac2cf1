#pragma once

#include <QByteArray>
#include <QString>

#include <md4c.h>

namespace tarnwick {

// The dialect of every parse: GitHub's, with LaTeX math spans and no raw HTML.
constexpr unsigned markdownParserFlags = MD_DIALECT_GITHUB | MD_FLAG_LATEXMATHSPANS | MD_FLAG_NOHTML;

// The text of an md4c attribute (link target, image source, fence language) with its entities
// decoded and NUL characters replaced.
QString attributeText(const MD_ATTRIBUTE& attribute);

// Parses `utf8` and hands every event to `handler`, which has the members
//   void enterBlock(MD_BLOCKTYPE, const void*), void leaveBlock(MD_BLOCKTYPE),
//   void enterSpan(MD_SPANTYPE, const void*), void leaveSpan(MD_SPANTYPE),
//   void text(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE) and bool stopped() const;
// the parse ends early once `stopped()` answers true.
template <typename Handler> void parseMarkdown(const QByteArray& utf8, Handler& handler)
{
    MD_PARSER parser {};
    parser.flags = markdownParserFlags;
    parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* self) {
        auto& events = *static_cast<Handler*>(self);
        events.enterBlock(type, detail);
        return events.stopped() ? 1 : 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void*, void* self) {
        auto& events = *static_cast<Handler*>(self);
        events.leaveBlock(type);
        return events.stopped() ? 1 : 0;
    };
    parser.enter_span = [](MD_SPANTYPE type, void* detail, void* self) {
        auto& events = *static_cast<Handler*>(self);
        events.enterSpan(type, detail);
        return events.stopped() ? 1 : 0;
    };
    parser.leave_span = [](MD_SPANTYPE type, void*, void* self) {
        auto& events = *static_cast<Handler*>(self);
        events.leaveSpan(type);
        return events.stopped() ? 1 : 0;
    };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* self) {
        auto& events = *static_cast<Handler*>(self);
        events.text(type, text, size);
        return events.stopped() ? 1 : 0;
    };
    md_parse(utf8.constData(), static_cast<MD_SIZE>(utf8.size()), &parser, &handler);
}

} // namespace tarnwick
