/*
 * Finds the colours for a highlighter scope in one fixed table that holds a light and a dark value
 * for each kind of token. codeColour() reduces the scope to its first class and looks for the row
 * of that name. A scope without a row gets invalid colours, which CodeBlockWriter's formats take
 * as a sign to keep the plain code format.
 */
#include "markdown/document/CodeColours.h"

#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// Colours are written as 0xRRGGBB; QColor::fromRgb() ignores the alpha and makes them opaque. As 0
// stands for no background, a black one could not be written as 0x000000.
struct ScopeColours {
    const char16_t* scope;
    QRgb light;
    QRgb dark;
    QRgb lightBackground = 0; // 0: none
    QRgb darkBackground = 0;
};

// GitHub's light and dark code colours.
constexpr std::array scopeColours {
    ScopeColours {u"keyword", 0xd73a49, 0xff7b72},
    ScopeColours {u"doctag", 0xd73a49, 0xff7b72},
    ScopeColours {u"type", 0xd73a49, 0xff7b72},
    ScopeColours {u"title", 0x6f42c1, 0xd2a8ff},
    ScopeColours {u"attr", 0x005cc5, 0x79c0ff},
    ScopeColours {u"attribute", 0x005cc5, 0x79c0ff},
    ScopeColours {u"literal", 0x005cc5, 0x79c0ff},
    ScopeColours {u"meta", 0x005cc5, 0x79c0ff},
    ScopeColours {u"number", 0x005cc5, 0x79c0ff},
    ScopeColours {u"operator", 0x005cc5, 0x79c0ff},
    ScopeColours {u"variable", 0x005cc5, 0x79c0ff},
    ScopeColours {u"selector-attr", 0x005cc5, 0x79c0ff},
    ScopeColours {u"selector-class", 0x005cc5, 0x79c0ff},
    ScopeColours {u"selector-id", 0x005cc5, 0x79c0ff},
    ScopeColours {u"regexp", 0x032f62, 0xa5d6ff},
    ScopeColours {u"string", 0x032f62, 0xa5d6ff},
    ScopeColours {u"built_in", 0xe36209, 0xffa657},
    ScopeColours {u"symbol", 0xe36209, 0xffa657},
    ScopeColours {u"comment", 0x6a737d, 0x8b949e},
    ScopeColours {u"code", 0x6a737d, 0x8b949e},
    ScopeColours {u"formula", 0x6a737d, 0x8b949e},
    ScopeColours {u"name", 0x22863a, 0x7ee787},
    ScopeColours {u"quote", 0x22863a, 0x7ee787},
    ScopeColours {u"selector-tag", 0x22863a, 0x7ee787},
    ScopeColours {u"selector-pseudo", 0x22863a, 0x7ee787},
    ScopeColours {u"section", 0x005cc5, 0x1f6feb},
    ScopeColours {u"bullet", 0x735c0f, 0xf2cc60},
    // Lines of a diff on a tint of their own, so that they stand apart from the context lines.
    ScopeColours {u"addition", 0x116329, 0xaff5b4, 0xdafbe1, 0x033a16},
    ScopeColours {u"deletion", 0x82071e, 0xffdcd7, 0xffebe9, 0x67060c},
};

} // namespace

CodeColour codeColour(const QString& scope, bool dark)
{
    // The first class names the token's kind ("title" in "title function_").
    const QString kind = scope.section(u' ', 0, 0);
    // The whole name must match, case included, so "attr" does not find "attribute". No name has
    // two rows, so their order does not matter.
    for (const ScopeColours& entry : scopeColours) {
        if (kind != QStringView(entry.scope))
            continue;
        // Text and background come from the same side: "addition" in the dark is 0xaff5b4 on
        // 0x033a16. A row without a background gives an invalid colour there.
        const QRgb background = dark ? entry.darkBackground : entry.lightBackground;
        return {QColor::fromRgb(dark ? entry.dark : entry.light), kind == u"comment"_s,
            background != 0 ? QColor::fromRgb(background) : QColor()};
    }
    // An empty scope ends here too, since no row has an empty name.
    return {};
}

} // namespace tarnwick
