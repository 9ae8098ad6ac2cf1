#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QSize>

namespace tarnwick {

// An icon drawn from one-colour SVG source in `colour`, so it follows the palette.
QIcon tintedIcon(const QByteArray& svg, const QColor& colour, QSize size);

} // namespace tarnwick
