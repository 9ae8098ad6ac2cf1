/*
 * Checks that semantic colours resolve to the right colour of a palette, that the derived ones
 * stay readable, and that a palette role bound to a semantic colour keeps following its source.
 * The resolution and contrast tests work on palette values alone, without painting a widget.
 * Contrast is measured after compositing and rounding to 8 bits, since that is what ends up on
 * screen. The binding tests use a real label inside a parent and change the theme or the parent's
 * palette under it. Several of them expect the light theme to be in force when they start.
 */
#include "conversation/chrome/ChromeColour.h"
#include "conversation/chrome/ChromePalette.h"
#include "conversation/chrome/Contrast.h"
#include "conversation/chrome/ConversationChrome.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using ::test::Theme;

// Sets the alpha outright instead of scaling it, so any opacity the palette colour already had is
// replaced. The colour is taken by value, which leaves the caller's palette untouched.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// One semantic colour and how to derive its expected value. The expectation is a function of the
// palette, not a fixed colour, so one row serves both themes.
struct ResolutionCase {
    const char* name;
    ChromeColour colour;
    // The expected colour, from the theme's palette.
    QColor (*expected)(const QPalette& palette);
};

class ChromeColourResolution : public testing::TestWithParam<std::tuple<ResolutionCase, Theme>> { };

TEST_P(ChromeColourResolution, ResolvesFromThePalette)
{
    const auto& [row, theme] = GetParam();
    const QPalette palette = ::test::palette(theme);
    // Compared as 8-bit hex text because QColor stores 16 bits per channel and its equality would
    // also see differences too small to paint. An alpha of 0.26, for example, is 66 of 255, so
    // both sides must begin with 42 in hex.
    EXPECT_EQ(row.colour.resolved(palette).name(QColor::HexArgb), row.expected(palette).name(QColor::HexArgb));
}

// The lambdas must stay without captures, as only those convert to the plain function pointer in
// the row. Rows whose expectation reads a palette role fail if the colour is resolved from another
// role; the two system colours have one fixed value for dark palettes and one for light.
const ResolutionCase resolutionCases[] = {
    {"label", SemanticColour::label, [](const QPalette& p) { return p.color(QPalette::WindowText); }},
    {"tertiaryLabel", SemanticColour::tertiaryLabel,
        [](const QPalette& p) { return withAlpha(p.color(QPalette::WindowText), 0.26); }},
    {"separatorAtPartAlpha", ChromeColour(SemanticColour::separator, 0.12),
        [](const QPalette& p) { return withAlpha(p.color(QPalette::Mid), 0.12); }},
    {"controlAccent", SemanticColour::controlAccent, [](const QPalette& p) { return p.color(QPalette::Highlight); }},
    {"windowBackground", SemanticColour::windowBackground, [](const QPalette& p) { return p.color(QPalette::Window); }},
    {"textBackground", SemanticColour::textBackground, [](const QPalette& p) { return p.color(QPalette::Base); }},
    {"labelAtTenth", ChromeColour(SemanticColour::label, 0.10),
        [](const QPalette& p) { return withAlpha(p.color(QPalette::WindowText), 0.10); }},
    {"statusBubble", ConversationChrome::statusBubbleColor, [](const QPalette&) { return withAlpha(Qt::white, 0.52); }},
    {"systemRed", SemanticColour::systemRed,
        [](const QPalette& p) { return isDarkPalette(p) ? QColor(0xff, 0x45, 0x3a) : QColor(0xff, 0x3b, 0x30); }},
    {"systemOrange", SemanticColour::systemOrange,
        [](const QPalette& p) { return isDarkPalette(p) ? QColor(0xff, 0x9f, 0x0a) : QColor(0xff, 0x95, 0x00); }},
};

// Ten rows in two themes give twenty tests, each named from its row and theme.
INSTANTIATE_TEST_SUITE_P(Colours, ChromeColourResolution,
    testing::Combine(testing::ValuesIn(resolutionCases), testing::Values(Theme::light, Theme::dark)),
    test::PrintedName());

// The contrast of `foreground` as painted on `background`: pixels hold each channel in 8 bits.
double paintedContrast(const QColor& foreground, const QColor& background)
{
    // Going through rgb() drops the background's alpha and cuts its channels to 8 bits before
    // anything is composited on it.
    const QColor painted = QColor(background.rgb());
    // The foreground is composited first and rounded afterwards. Measuring the unrounded mix could
    // pass a colour whose painted pixel falls just short of the ratio.
    return contrastRatio(QColor(composited(foreground, painted).rgb()), painted);
}

class ReadableColour : public testing::TestWithParam<Theme> { };

// Secondary texts sit on the window; placeholders in text fields and on the window.
TEST_P(ReadableColour, SecondaryAndPlaceholderTextsReachTheTextContrast)
{
    const QPalette palette = ::test::palette(GetParam());
    const QColor window = palette.color(QPalette::Window);
    const QColor secondary = ChromeColour(SemanticColour::secondaryLabel).resolved(palette);
    EXPECT_GE(paintedContrast(secondary, window), readableTextContrast);
    // The design alpha of 0.55 becomes 140 of 255 in 8 bits, which is 0.54902, so the limit sits
    // just below that. Raising the opacity for contrast is allowed, lowering it is not.
    EXPECT_GE(secondary.alphaF(), 0.549) << "never fainter than its design";
    const QColor placeholder = ChromeColour(SemanticColour::placeholderText).resolved(palette);
    EXPECT_GE(paintedContrast(placeholder, window), readableTextContrast);
    // One placeholder colour has to serve both backgrounds, so it must pass on the field's base
    // colour as well as on the window.
    EXPECT_GE(paintedContrast(placeholder, palette.color(QPalette::Base)), readableTextContrast);
    const QColor half = ChromeColour(SemanticColour::secondaryLabel, 0.5).resolved(palette);
    // A secondary alpha of 0.55 gives 0.275 here. The tolerance covers the 16-bit storage of
    // alpha, whose steps are about 0.000015.
    EXPECT_NEAR(half.alphaF(), secondary.alphaF() * 0.5F, 1e-4) << "an extra opacity applies on top";
}

TEST_P(ReadableColour, WhiteTextOnTheAccentFillAndADisabledControlReachTheirContrast)
{
    const QPalette palette = ::test::palette(GetParam());
    const QColor fill = ChromeColour(SemanticColour::accentFill).resolved(palette);
    EXPECT_GE(paintedContrast(Qt::white, fill), readableTextContrast);
    // Hue is in whole degrees and shifts slightly when darker channels are rounded, hence the
    // tolerance of 2.
    EXPECT_NEAR(fill.hue(), palette.color(QPalette::Highlight).hue(), 2) << "darkened, the hue kept";
    const QColor disabled = ChromeColour(SemanticColour::disabledControl).resolved(palette);
    // A control's shape is held to the edge contrast, not to the one for text.
    EXPECT_GE(paintedContrast(disabled, palette.color(QPalette::Window)), controlEdgeContrast);
}

INSTANTIATE_TEST_SUITE_P(
    Themes, ReadableColour, testing::Values(Theme::light, Theme::dark, Theme::breezeDark), test::PrintedName());

TEST(Contrast, MeasuresAsTheGuidelinesDo)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance: 1.05 / 0.05 is 21
    // here, and equal colours give 1.
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::white), 1);
    // Grey 0x76 has a luminance of about 0.181, so 1.05 / 0.231 gives 4.54.
    EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    // Black at 128 of 255 over white leaves 127, which is 0x7f.
    EXPECT_NEAR(
        contrastRatio(QColor(0, 0, 0, 128), Qt::white), contrastRatio(QColor(0x7f, 0x7f, 0x7f), Qt::white), 0.05)
        << "a translucent colour counts as painted on the background";
    EXPECT_EQ(darkenedForWhiteText(QColor(0x20, 0x20, 0x60)), QColor(0x20, 0x20, 0x60)) << "dark enough already";
}

struct OpacityCase {
    const char* name;
    QColor colour;
    QColor background;
    double ratio;
};

class ReadableOpacity : public testing::TestWithParam<OpacityCase> { };

// Colours whose least readable opacity, painted, would round below the ratio without headroom.
TEST_P(ReadableOpacity, HoldsOnThePaintedPixels)
{
    const OpacityCase& row = GetParam();
    const QColor colour = withReadableOpacity(row.colour, row.background, row.ratio);
    // An opaque colour would meet the ratio too easily to prove anything, so the opacity must stay
    // below 1 while the painted pixels still pass.
    EXPECT_LT(colour.alphaF(), 1) << "opaque is the limit, not the answer";
    EXPECT_GE(paintedContrast(colour, row.background), row.ratio);
}

// Each colour starts too faint at alpha 77, about 0.30. The first row paints as 240 - 0.30 * 225,
// about 172, which is only some 2:1 against 240.
INSTANTIATE_TEST_SUITE_P(Colours, ReadableOpacity,
    testing::Values(OpacityCase {"dark grey text on light grey", QColor(15, 15, 15, 77), QColor(240, 240, 240),
                        readableTextContrast},
        OpacityCase {"grey text on white", QColor(35, 35, 35, 77), QColor(Qt::white), readableTextContrast},
        OpacityCase {"grey edge on light grey", QColor(45, 45, 45, 77), QColor(240, 240, 240), controlEdgeContrast}),
    test::CaseName());

TEST(ChromeColour, AReadablePlaceholderOfTheThemeIsKept)
{
    QPalette palette = ::test::palette(Theme::light);
    palette.setColor(QPalette::PlaceholderText, QColor(0x55, 0x55, 0x55));
    // Grey 0x55 has about 7.5:1 on white, so no adjustment is needed and the theme's own colour
    // must come back exactly, alpha included.
    EXPECT_EQ(ChromeColour(SemanticColour::placeholderText).resolved(palette), QColor(0x55, 0x55, 0x55));
}

TEST(ChromeColour, TellsDarkPalettesFromLightOnes)
{
    EXPECT_FALSE(isDarkPalette(::test::palette(Theme::light)));
    EXPECT_TRUE(isDarkPalette(::test::palette(Theme::dark)));
}

TEST(ChromeColour, ResolvesInThePalettesCurrentColourGroup)
{
    QPalette palette = ::test::palette(Theme::light);
    // Resolving has to read the palette's current group. A lookup fixed to the active group would
    // give a disabled widget the enabled text colour.
    palette.setCurrentColorGroup(QPalette::Disabled);
    EXPECT_EQ(
        ChromeColour(SemanticColour::label).resolved(palette), palette.color(QPalette::Disabled, QPalette::WindowText));
}

// A label drawn in the secondary colour inside a parent, as later surfaces will bind them.
struct BoundLabel {
    // The parent must be declared before the label, whose initialiser takes its address. It also
    // owns the label and deletes it.
    QWidget parent;
    QLabel* label = new QLabel(QStringLiteral("Secondary"), &parent);
};

TEST(PaletteBinding, ResolvesTheBoundRoleNow)
{
    BoundLabel bound;
    bindPaletteRole(*bound.label, QPalette::WindowText, SemanticColour::secondaryLabel);
    const QPalette light = ::test::palette(Theme::light);
    // The active and disabled groups are checked separately because each must be derived from its
    // own text colour, not filled with one shared value.
    EXPECT_EQ(bound.label->palette().color(QPalette::Active, QPalette::WindowText),
        withAlpha(light.color(QPalette::Active, QPalette::WindowText), 0.55));
    EXPECT_EQ(bound.label->palette().color(QPalette::Disabled, QPalette::WindowText),
        withAlpha(light.color(QPalette::Disabled, QPalette::WindowText), 0.55));
}

TEST(PaletteBinding, FollowsAThemeChangeWithoutBeingBoundAgain)
{
    BoundLabel bound;
    // Bound to a colour derived from the role itself: it must not freeze at the first value.
    bindPaletteRole(*bound.label, QPalette::WindowText, SemanticColour::secondaryLabel);
    bindPaletteRole(*bound.label, QPalette::PlaceholderText, SemanticColour::placeholderText);

    ::test::applyTheme(Theme::dark);
    const QPalette dark = ::test::palette(Theme::dark);
    EXPECT_EQ(bound.label->palette().color(QPalette::WindowText),
        ChromeColour(SemanticColour::secondaryLabel).resolved(dark));
    EXPECT_EQ(bound.label->palette().color(QPalette::PlaceholderText),
        ChromeColour(SemanticColour::placeholderText).resolved(dark));
    // Roles nobody bound still come from the theme.
    EXPECT_EQ(bound.label->palette().color(QPalette::Window), dark.color(QPalette::Window));

    ::test::applyTheme(Theme::light);
    // Going back to light shows that the binding resolves afresh on each change and keeps nothing
    // from the dark palette.
    const QPalette light = ::test::palette(Theme::light);
    EXPECT_EQ(bound.label->palette().color(QPalette::WindowText),
        ChromeColour(SemanticColour::secondaryLabel).resolved(light));
    EXPECT_EQ(bound.label->palette().color(QPalette::PlaceholderText),
        ChromeColour(SemanticColour::placeholderText).resolved(light));
}

TEST(PaletteBinding, FollowsItsParentsPalette)
{
    BoundLabel bound;
    bindPaletteRole(*bound.label, QPalette::WindowText, SemanticColour::label);
    // Only the parent turns dark while the application stays light, so the label must take its
    // colour from the palette it inherits.
    bound.parent.setPalette(::test::palette(Theme::dark));
    EXPECT_EQ(
        bound.label->palette().color(QPalette::WindowText), ::test::palette(Theme::dark).color(QPalette::WindowText));
}

TEST(PaletteBinding, BindingARoleAgainReplacesItsColour)
{
    BoundLabel bound;
    bindPaletteRole(*bound.label, QPalette::WindowText, SemanticColour::secondaryLabel);
    bindPaletteRole(*bound.label, QPalette::WindowText, SemanticColour::systemRed);
    // This is the light variant of the red. Getting the secondary colour here would mean the first
    // binding was still applied.
    EXPECT_EQ(bound.label->palette().color(QPalette::WindowText), QColor(0xff, 0x3b, 0x30));
}

} // namespace
} // namespace tarnwick
