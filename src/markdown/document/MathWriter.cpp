#include "markdown/document/MathWriter.h"

#include "markdown/document/MarkdownDocumentProperties.h"

#include <QTextDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {
// After inline math: keeps following punctuation on the formula's line.
const QChar wordJoiner(0x2060);
} // namespace

MathWriter::MathWriter(QTextDocument& document, const MarkdownFormats& formats, MarkdownResources& resources)
    : m_document(document),
      m_formats(formats),
      m_resources(resources)
{
}

void MathWriter::beginSpan()
{
    if (m_spans++ == 0)
        m_tex.clear();
}

void MathWriter::addText(QStringView tex)
{
    m_tex += tex;
}

std::optional<QString> MathWriter::endSpan()
{
    if (m_spans == 0 || --m_spans > 0)
        return std::nullopt;
    return std::exchange(m_tex, {});
}

std::optional<qreal> MathWriter::insertInline(
    QTextCursor& cursor, const QString& tex, bool display, const QTextCharFormat& around)
{
    const std::optional<qreal> width = insertImage(cursor, tex, display, around);
    if (!width)
        cursor.insertText(tex, sourceFormat(around));
    cursor.insertText(QString(wordJoiner), around);
    return width;
}

void MathWriter::insertDisplay(QTextCursor& cursor, const QString& tex, bool stillOpen)
{
    // The source stays one block: its lines break within it. An empty formula still leaves a
    // character, so that the block is never taken for one left over to fill.
    if (stillOpen || !insertImage(cursor, tex, true, m_formats.text))
        cursor.insertText(tex.isEmpty() ? QString(wordJoiner) : QString(tex).replace(u'\n', QChar::LineSeparator),
            sourceFormat(m_formats.text));
}

QTextCharFormat MathWriter::sourceFormat(const QTextCharFormat& around) const
{
    QTextCharFormat format = m_formats.code;
    format.setForeground(around.foreground());
    return format;
}

std::optional<qreal> MathWriter::insertImage(
    QTextCursor& cursor, const QString& tex, bool display, const QTextCharFormat& around)
{
    const QColor colour = around.foreground().color();
    const std::optional<QImage> image = m_resources.math(tex, display, around.font(), colour);
    if (!image || image->isNull())
        return std::nullopt;
    // Named by content: rendering the same formula again replaces the resource, never adds one.
    const QUrl name(u"tarnwick-math:%1"_s.arg(
        qHash(u"%1|%2|%3|"_s.arg(display).arg(around.font().key()).arg(colour.rgba()) + tex)));
    m_document.addResource(QTextDocument::ImageResource, name, *image);
    QTextImageFormat format;
    format.merge(around);
    format.setName(name.toString());
    const QSizeF size = image->deviceIndependentSize();
    format.setWidth(size.width());
    format.setHeight(size.height());
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    format.setProperty(MathSourceProperty, display ? u"$$"_s + tex + u"$$"_s : u"$"_s + tex + u"$"_s);
    cursor.insertImage(format);
    return size.width();
}

} // namespace tarnwick
