/*
 * Gathers an image's alternative text while its span is read, then lays in the image, a
 * placeholder or that text. The caller pairs beginSpan() with endSpan() and calls insert() once
 * endSpan() returns true; the text stays in place until the next outermost span begins.
 */
#include "markdown/document/ImageWriter.h"

#include "markdown/document/ImagePlaceholder.h"
#include "markdown/source/HTMLEntities.h"

#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace tarnwick {

ImageWriter::ImageWriter(
    QTextDocument& document, const MarkdownStyle& style, const MarkdownFormats& formats, MarkdownResources& resources)
    : m_document(document),
      m_style(style),
      m_formats(formats),
      m_resources(resources)
{
}

void ImageWriter::beginSpan()
{
    // Only the outermost span clears the text, so an image within another's description adds its
    // words to the outer one's.
    if (m_spans++ == 0)
        m_alternativeText.clear();
}

void ImageWriter::addText(MD_TEXTTYPE type, QStringView text)
{
    // An image's alternative text shows in its place when the image cannot.
    switch (type) {
    case MD_TEXT_SOFTBR:
    case MD_TEXT_BR:
        m_alternativeText += u' ';
        break;
    case MD_TEXT_ENTITY:
        m_alternativeText += decodedHTMLEntity(text);
        break;
    case MD_TEXT_NULLCHAR:
        m_alternativeText += QChar::ReplacementCharacter;
        break;
    default:
        m_alternativeText += text;
    }
}

bool ImageWriter::endSpan()
{
    return --m_spans == 0;
}

std::optional<ImageWriter::Laid> ImageWriter::insert(
    const QUrl& source, qreal maximumWidth, const QTextCharFormat& around, const std::function<QTextCursor&()>& block)
{
    const std::optional<QImage> image = m_resources.image(source);
    if (!image || image->isNull()) {
        if (const ImageStandIn standIn = m_resources.imageStandIn(source); standIn != ImageStandIn::alternativeText) {
            QTextCursor& cursor = block();
            return Laid {
                insertImagePlaceholder(m_document, cursor, source, standIn, m_style, maximumWidth, around), {}, {}};
        }
        if (m_alternativeText.trimmed().isEmpty())
            return std::nullopt;
        QTextCharFormat format = around;
        // Inside a link the text keeps the link's colour.
        if (!format.isAnchor())
            format.setForeground(m_formats.quoteText);
        block().insertText(m_alternativeText, format);
        return Laid {std::nullopt, m_alternativeText, format};
    }
    QTextCursor& cursor = block();
    const QUrl name(u"tarnwick-image:%1"_s.arg(qHash(source.toString())));
    m_document.addResource(QTextDocument::ImageResource, name, *image);
    QSizeF size = image->deviceIndependentSize();
    // An image of 800 by 600 at a maximum of 400 becomes 400 by 300. No limit in the style, or an
    // indent that leaves no room, keeps its own size.
    if (m_style.maximumImageWidth > 0 && size.width() > maximumWidth && maximumWidth > 1)
        size *= maximumWidth / size.width();
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(size.width());
    format.setHeight(size.height());
    cursor.insertImage(format);
    return Laid {size.width(), {}, {}};
}

} // namespace tarnwick
