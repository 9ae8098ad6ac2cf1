#include "conversation/chrome/ChromeColour.h"
#include "conversation/chrome/ChromePalette.h"
#include "conversation/chrome/ConversationChrome.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

namespace tarnwick {
namespace {

using test::Theme;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

struct ResolutionCase {
    const char* name;
    ChromeColour colour;
    // The expected colour, from the theme's palette.
    QColor (*expected)(const QPalette& palette);
};

// Test names and failure messages show the case by its name.
void PrintTo(const ResolutionCase& row, std::ostream* out)
{
    *out << row.name;
}

class ChromeColourResolution : public testing::TestWithParam<std::tuple<ResolutionCase, Theme>> { };

TEST_P(ChromeColourResolution, ResolvesFromThePalette)
{
    const auto& [row, theme] = GetParam();
    const QPalette palette = test::palette(theme);
    EXPECT_EQ(row.colour.resolved(palette).name(QColor::HexArgb), row.expected(palette).name(QColor::HexArgb));
}

const ResolutionCase resolutionCases[] = {
    {"label", SemanticColour::label, [](const QPalette& p) { return p.color(QPalette::WindowText); }},
    {"secondaryLabel", SemanticColour::secondaryLabel,
        [](const QPalette& p) { return withAlpha(p.color(QPalette::WindowText), 0.55); }},
    {"tertiaryLabel", SemanticColour::tertiaryLabel,
        [](const QPalette& p) { return withAlpha(p.color(QPalette::WindowText), 0.26); }},
    {"placeholderText", SemanticColour::placeholderText,
        [](const QPalette& p) { return p.color(QPalette::PlaceholderText); }},
    {"separatorAtPartAlpha", ChromeColour(SemanticColour::separator, 0.12),
        [](const QPalette& p) { return withAlpha(p.color(QPalette::Mid), 0.12); }},
    {"controlAccent", SemanticColour::controlAccent, [](const QPalette& p) { return p.color(QPalette::Highlight); }},
    {"windowBackground", SemanticColour::windowBackground, [](const QPalette& p) { return p.color(QPalette::Window); }},
    {"textBackground", SemanticColour::textBackground, [](const QPalette& p) { return p.color(QPalette::Base); }},
    {"labelAtTenth", ChromeColour(SemanticColour::label, 0.10),
        [](const QPalette& p) { return withAlpha(p.color(QPalette::WindowText), 0.10); }},
    {"secondaryLabelAtHalf", ChromeColour(SemanticColour::secondaryLabel, 0.5),
        [](const QPalette& p) { return withAlpha(p.color(QPalette::WindowText), 0.275); }},
    {"statusBubble", ConversationChrome::statusBubbleColor, [](const QPalette&) { return withAlpha(Qt::white, 0.52); }},
    {"systemRed", SemanticColour::systemRed,
        [](const QPalette& p) { return isDarkPalette(p) ? QColor(0xff, 0x45, 0x3a) : QColor(0xff, 0x3b, 0x30); }},
    {"systemOrange", SemanticColour::systemOrange,
        [](const QPalette& p) { return isDarkPalette(p) ? QColor(0xff, 0x9f, 0x0a) : QColor(0xff, 0x95, 0x00); }},
};

INSTANTIATE_TEST_SUITE_P(Colours, ChromeColourResolution,
    testing::Combine(testing::ValuesIn(resolutionCases), testing::Values(Theme::light, Theme::dark)),
    [](const testing::TestParamInfo<std::tuple<ResolutionCase, Theme>>& row) {
        return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) == Theme::light ? "_light" : "_dark");
    });

TEST(ChromeColour, TellsDarkPalettesFromLightOnes)
{
    EXPECT_FALSE(isDarkPalette(test::palette(Theme::light)));
    EXPECT_TRUE(isDarkPalette(test::palette(Theme::dark)));
}

TEST(ChromeColour, ResolvesInThePalettesCurrentColourGroup)
{
    QPalette palette = test::palette(Theme::light);
    palette.setCurrentColorGroup(QPalette::Disabled);
    EXPECT_EQ(
        ChromeColour(SemanticColour::label).resolved(palette), palette.color(QPalette::Disabled, QPalette::WindowText));
}

// A label drawn in the secondary colour inside a parent, as later surfaces will bind them.
struct BoundLabel {
    QWidget parent;
    QLabel* label = new QLabel(QStringLiteral("Secondary"), &parent);
};

TEST(PaletteBinding, ResolvesTheBoundRoleNow)
{
    BoundLabel bound;
    bindPaletteRole(*bound.label, QPalette::WindowText, SemanticColour::secondaryLabel);
    const QPalette light = test::palette(Theme::light);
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

    test::applyTheme(Theme::dark);
    const QPalette dark = test::palette(Theme::dark);
    EXPECT_EQ(bound.label->palette().color(QPalette::WindowText), withAlpha(dark.color(QPalette::WindowText), 0.55));
    EXPECT_EQ(bound.label->palette().color(QPalette::PlaceholderText), dark.color(QPalette::PlaceholderText));
    // Roles nobody bound still come from the theme.
    EXPECT_EQ(bound.label->palette().color(QPalette::Window), dark.color(QPalette::Window));

    test::applyTheme(Theme::light);
    const QPalette light = test::palette(Theme::light);
    EXPECT_EQ(bound.label->palette().color(QPalette::WindowText), withAlpha(light.color(QPalette::WindowText), 0.55));
    EXPECT_EQ(bound.label->palette().color(QPalette::PlaceholderText), light.color(QPalette::PlaceholderText));
}

TEST(PaletteBinding, FollowsItsParentsPalette)
{
    BoundLabel bound;
    bindPaletteRole(*bound.label, QPalette::WindowText, SemanticColour::label);
    bound.parent.setPalette(test::palette(Theme::dark));
    EXPECT_EQ(
        bound.label->palette().color(QPalette::WindowText), test::palette(Theme::dark).color(QPalette::WindowText));
}

TEST(PaletteBinding, BindingARoleAgainReplacesItsColour)
{
    BoundLabel bound;
    bindPaletteRole(*bound.label, QPalette::WindowText, SemanticColour::secondaryLabel);
    bindPaletteRole(*bound.label, QPalette::WindowText, SemanticColour::systemRed);
    EXPECT_EQ(bound.label->palette().color(QPalette::WindowText), QColor(0xff, 0x3b, 0x30));
}

} // namespace
} // namespace tarnwick
