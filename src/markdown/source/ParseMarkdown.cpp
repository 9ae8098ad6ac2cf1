/*
 * Turns an md4c attribute, which arrives as typed pieces of one buffer, into a single decoded
 * string.
 */
#include "markdown/source/ParseMarkdown.h"

#include "markdown/source/HTMLEntities.h"

namespace tarnwick {

QString attributeText(const MD_ATTRIBUTE& attribute)
{
    QString text;
    if (attribute.text == nullptr || attribute.substr_offsets == nullptr || attribute.substr_types == nullptr)
        return text;
    // Each piece ends where the next begins, and an offset equal to the size ends the loop:
    // "a&amp;b" has offsets 0, 1, 6, 7. Offsets out of order or range stop it, keeping the text
    // gathered so far.
    for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const MD_OFFSET begin = attribute.substr_offsets[i];
        const MD_OFFSET end = attribute.substr_offsets[i + 1];
        if (end < begin || end > attribute.size)
            break;
        const QString part = QString::fromUtf8(attribute.text + begin, static_cast<qsizetype>(end - begin));
        switch (attribute.substr_types[i]) {
        case MD_TEXT_ENTITY:
            text += decodedHTMLEntity(part);
            break;
        case MD_TEXT_NULLCHAR:
            text += QChar(QChar::ReplacementCharacter);
            break;
        default:
            text += part;
        }
    }
    return text;
}

} // namespace tarnwick
