#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QRectF;
class QSvgRenderer;

namespace tarnwick {

// An SVG document with nested <svg> viewports, drawn as a browser draws it. MathJax places the
// pieces of stretchy delimiters, braces, bars and arrows in such viewports, which clip them; Qt Svg
// has no clipping and stops drawing at the first nested <svg>. So the document is drawn in layers:
// first everything outside the viewports, then each viewport's content as a group with the
// viewport's transform (inside copies of its ancestors' groups), clipped to the viewport.
class ClippedSVG {
public:
    // Nothing for a document that is not well-formed, that Qt Svg rejects, or whose viewports are
    // not placed in absolute units.
    static std::optional<ClippedSVG> parse(const QString& svg);

    ClippedSVG(ClippedSVG&&) noexcept;
    ClippedSVG& operator=(ClippedSVG&&) noexcept;
    ~ClippedSVG();

    // Draws the document's view box into `target`.
    void render(QPainter& painter, const QRectF& target) const;

private:
    struct Layer {
        std::unique_ptr<QSvgRenderer> renderer;
        // In the document's user space; none for the layer outside every viewport.
        std::optional<QPainterPath> clip;
    };

    ClippedSVG() = default;

    std::vector<Layer> m_layers;
};

} // namespace tarnwick
