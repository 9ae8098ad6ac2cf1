/*
 * Measures how far a colour stands out from its background and adjusts colours until they reach a
 * wanted ratio. Both adjusting functions step through one quantity, opacity or lightness, and ask
 * contrastRatio after each step. They stop at the end of the range, so a colour that cannot reach
 * the ratio comes back opaque or black.
 */
#include "conversation/chrome/Contrast.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {
namespace {

// Undoes the sRGB transfer curve for a channel from 0 to 1, since only linear light can be
// weighted and summed into luminance.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& colour)
{
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double luminanceContrast(double first, double second)
{
    // The order of the arguments does not matter. White on black gives 1.05 / 0.05 = 21, and equal
    // luminances give 1.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Opacity in steps of a hundredth: fine enough to stop right at the ratio.
constexpr int opacitySteps = 100;
// Painted pixels round each channel to 8 bits; a little headroom keeps them at the ratio.
constexpr double roundingHeadroom = 0.05;

} // namespace

QColor composited(const QColor& over, const QColor& under)
{
    const double alpha = over.alphaF();
    const auto mix = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    return QColor::fromRgbF(static_cast<float>(mix(over.redF(), under.redF())),
        static_cast<float>(mix(over.greenF(), under.greenF())), static_cast<float>(mix(over.blueF(), under.blueF())));
}

double contrastRatio(const QColor& foreground, const QColor& background)
{
    return luminanceContrast(relativeLuminance(composited(foreground, background)), relativeLuminance(background));
}

QColor withReadableOpacity(QColor colour, const QColor& background, double ratio)
{
    // Rounding up keeps the start from falling below the colour's own opacity. Black at 0.26 on
    // white with a ratio of 3 starts at step 26 and stops at 43.
    for (int step = static_cast<int>(std::ceil(colour.alphaF() * opacitySteps)); step <= opacitySteps; ++step) {
        colour.setAlphaF(static_cast<float>(step) / opacitySteps);
        if (contrastRatio(colour, background) >= ratio + roundingHeadroom)
            break;
    }
    return colour;
}

QColor darkenedForWhiteText(QColor fill, double ratio)
{
    // The fill acts as the background here, and contrastRatio ignores a background's alpha, so the
    // result is made opaque.
    fill.setAlphaF(1);
    const QColor white(Qt::white);
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    fill.getHslF(&hue, &saturation, &lightness);
    while (contrastRatio(white, fill) < ratio + roundingHeadroom && lightness > 0) {
        // The clamp keeps the last step from passing below 0, where the loop ends with black.
        lightness = std::max(0.0F, lightness - 0.01F);
        fill.setHslF(hue, saturation, lightness);
    }
    return fill;
}

} // namespace tarnwick
