/*
 * Splits an SVG document into one document per clipping region and draws them one over the other.
 * parse() reads the source once and sends each element to the innermost layer being written; a
 * nested <svg> starts a new layer and its end returns to the enclosing one. Once all layers are
 * written, each gets its own renderer, which is asked where the layer's viewports lie, and the
 * clip path is made from that. render() then draws the layers in the order their start tags were
 * read.
 */
#include "markdown/math/ClippedSVG.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

struct Viewport {
    QString id; // of the group that stands for it
    QRectF rect; // in its parent's user space
};

// An element between the root and the reader's position, as the layers below it write it.
struct OpenElement {
    QString name;
    QXmlStreamAttributes attributes;
};

// One layer's document while it is written.
struct LayerWriter {
    explicit LayerWriter(std::vector<Viewport> enclosing, std::size_t startDepth)
        : viewports(std::move(enclosing)),
          depth(startDepth)
    {
    }
    // The writer points at this member, so the document has to be declared before it, and a
    // LayerWriter must stay at its address; parse() therefore holds them by unique_ptr.
    QByteArray document;
    QXmlStreamWriter writer {&document};
    // The viewports it lies in, outermost first.
    std::vector<Viewport> viewports;
    // The number of open elements while the element that starts it is open.
    std::size_t depth;
};

void writeStart(QXmlStreamWriter& writer, const OpenElement& element)
{
    writer.writeStartElement(element.name);
    writer.writeAttributes(element.attributes);
}

// A missing attribute gives the fallback, but one that is no plain number, such as "50%" or "2em",
// gives nothing even when there is a fallback. Passing no fallback makes the attribute required.
std::optional<qreal> number(const QXmlStreamAttributes& attributes, const QString& name, std::optional<qreal> fallback)
{
    if (!attributes.hasAttribute(name))
        return fallback;
    bool ok = false;
    const qreal value = attributes.value(name).toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString matrix(qreal sx, qreal sy, qreal dx, qreal dy)
{
    return u"matrix(%1 0 0 %2 %3 %4)"_s.arg(sx, 0, 'g', 12).arg(sy, 0, 'g', 12).arg(dx, 0, 'g', 12).arg(dy, 0, 'g', 12);
}

// A nested <svg> as a group with the transform its viewport and view box give its content.
std::optional<std::pair<OpenElement, Viewport>> viewportGroup(const QXmlStreamAttributes& attributes, QString id)
{
    const std::optional<qreal> x = number(attributes, u"x"_s, 0);
    const std::optional<qreal> y = number(attributes, u"y"_s, 0);
    const std::optional<qreal> width = number(attributes, u"width"_s, std::nullopt);
    const std::optional<qreal> height = number(attributes, u"height"_s, std::nullopt);
    // A transform on the viewport itself would have to come first; MathJax sets none.
    if (!x || !y || !width || !height || attributes.hasAttribute(u"transform"_s))
        return std::nullopt;
    QString transform = matrix(1, 1, *x, *y);
    if (attributes.hasAttribute(u"viewBox"_s)) {
        const QList<QStringView> box = attributes.value(u"viewBox"_s).split(u' ', Qt::SkipEmptyParts);
        std::array<qreal, 4> values {};
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The count is tested before indexing, so a list of more or fewer than four values is
            // refused without reading past its end.
            bool ok = box.size() == 4;
            values[i] = ok ? box[static_cast<qsizetype>(i)].toDouble(&ok) : 0;
            if (!ok)
                return std::nullopt;
        }
        const auto [boxX, boxY, boxWidth, boxHeight] = values;
        // Written as negations so that NaN is refused along with zero and negative sizes, by which
        // the scales below would be divided.
        if (!(boxWidth > 0) || !(boxHeight > 0))
            return std::nullopt;
        const QStringView fit = attributes.value(u"preserveAspectRatio"_s).trimmed();
        if (fit == u"none") {
            const qreal sx = *width / boxWidth;
            const qreal sy = *height / boxHeight;
            transform = matrix(sx, sy, *x - boxX * sx, *y - boxY * sy);
        } else if (fit.isEmpty() || fit == u"xMidYMid" || fit == u"xMidYMid meet") {
            // The smaller scale fits the whole box, and the rest is split evenly on both sides. A
            // view box "0 0 100 100" in a 200 by 50 viewport at the origin gets scale 0.5 and
            // moves right by (200 - 50) / 2 = 75; with "none" it would be stretched by 2 and 0.5
            // instead.
            const qreal scale = std::min(*width / boxWidth, *height / boxHeight);
            transform = matrix(scale, scale, *x + (*width - boxWidth * scale) / 2 - boxX * scale,
                *y + (*height - boxHeight * scale) / 2 - boxY * scale);
        } else {
            return std::nullopt;
        }
    }
    OpenElement group {u"g"_s, {}};
    // Placement is now in the transform, so these attributes are dropped; others, such as fill,
    // still apply to the content. The original id gives way to the generated one, by which parse()
    // finds the group again.
    for (const QXmlStreamAttribute& attribute : attributes) {
        static const QStringList placement {
            u"x"_s, u"y"_s, u"width"_s, u"height"_s, u"viewBox"_s, u"preserveAspectRatio"_s, u"id"_s};
        if (!placement.contains(attribute.qualifiedName()))
            group.attributes.append(attribute);
    }
    group.attributes.append(u"id"_s, id);
    group.attributes.append(u"transform"_s, transform);
    return std::pair {group, Viewport {std::move(id), QRectF(*x, *y, *width, *height)}};
}

} // namespace

// Defaulted here, where QSvgRenderer is a complete type, as the unique_ptr in each layer needs to
// delete it.
ClippedSVG::ClippedSVG(ClippedSVG&&) noexcept = default;
ClippedSVG& ClippedSVG::operator=(ClippedSVG&&) noexcept = default;
ClippedSVG::~ClippedSVG() = default;

std::optional<ClippedSVG> ClippedSVG::parse(const QString& svg)
{
    QXmlStreamReader reader(svg);
    // Declarations and prefixed names are copied as written.
    reader.setNamespaceProcessing(false);
    // `open` is the path from the root to the reader's position, `layers` owns all layers in
    // drawing order, and `writing` is the stack of unfinished ones, whose last entry receives what
    // is read.
    std::vector<OpenElement> open;
    std::vector<std::unique_ptr<LayerWriter>> layers;
    std::vector<LayerWriter*> writing;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            OpenElement element {reader.qualifiedName().toString(), reader.attributes()};
            if (open.empty()) {
                layers.push_back(std::make_unique<LayerWriter>(std::vector<Viewport> {}, 1));
                writing.push_back(layers.back().get());
            } else if (element.name == u"svg") {
                // `layers` only grows, so its size gives each viewport its own number, starting at
                // 1 after the root's layer.
                auto group = viewportGroup(element.attributes, u"tarnwick-viewport-%1"_s.arg(layers.size()));
                if (!group)
                    return std::nullopt;
                element = std::move(group->first);
                // The enclosing viewports are taken over, so that a viewport inside another is
                // clipped by both.
                std::vector<Viewport> viewports = writing.back()->viewports;
                viewports.push_back(std::move(group->second));
                // The element itself is pushed onto `open` only below, hence the 1: with the root
                // and one group open, the depth is 3.
                layers.push_back(std::make_unique<LayerWriter>(std::move(viewports), open.size() + 1));
                writing.push_back(layers.back().get());
                // Copies of the ancestors' start tags give the content its inherited attributes
                // and transforms. Ancestors that were viewports are already stored as groups with
                // their ids, so those ids can be looked up in this layer too.
                for (const OpenElement& ancestor : open)
                    writeStart(writing.back()->writer, ancestor);
            }
            writeStart(writing.back()->writer, element);
            open.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::EndElement:
            writing.back()->writer.writeEndElement();
            // Compared before the pop, while `open` still counts the element being closed. When it
            // is the one that started the layer, writeEndDocument() closes the copied ancestors,
            // and the enclosing layer goes on where it stopped.
            if (writing.back()->depth == open.size()) {
                writing.back()->writer.writeEndDocument();
                writing.pop_back();
            }
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!writing.empty())
                writing.back()->writer.writeCharacters(reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || layers.empty())
        return std::nullopt;

    ClippedSVG result;
    for (const std::unique_ptr<LayerWriter>& written : layers) {
        Layer layer {std::make_unique<QSvgRenderer>(written->document), std::nullopt};
        if (!layer.renderer->isValid())
            return std::nullopt;
        for (const Viewport& viewport : written->viewports) {
            // The viewport's rectangle lies in the user space its ancestors' transforms make.
            QPainterPath rect;
            rect.addRect(viewport.rect);
            // transformForElement() covers the ancestors but not the group's own transform, which
            // matches a rectangle given in the parent's space. A path is kept because a rotated
            // rectangle is no longer a QRectF.
            const QPainterPath mapped = layer.renderer->transformForElement(viewport.id).map(rect);
            layer.clip = layer.clip ? layer.clip->intersected(mapped) : mapped;
        }
        result.m_layers.push_back(std::move(layer));
    }
    return result;
}

void ClippedSVG::render(QPainter& painter, const QRectF& target) const
{
    for (const Layer& layer : m_layers) {
        painter.save();
        if (layer.clip) {
            const QRectF box = layer.renderer->viewBoxF();
            // The same mapping the renderer applies to its view box: with a box from y = -800,
            // 1000 tall, and a target from 0, 50 tall, y = 0 lands at (0 + 800) * 0.05 = 40.
            const QTransform toTarget = QTransform::fromTranslate(-box.x(), -box.y())
                * QTransform::fromScale(target.width() / box.width(), target.height() / box.height())
                * QTransform::fromTranslate(target.x(), target.y());
            // Intersecting keeps a clip the caller has set; restore() below removes this layer's
            // clip before the next one is drawn.
            painter.setClipPath(toTarget.map(*layer.clip), Qt::IntersectClip);
        }
        layer.renderer->render(&painter, target);
        painter.restore();
    }
}

} // namespace tarnwick
