/*
 * Takes pictures of a conversation surface at three moments: empty, with the picker open, and with
 * a quick action chosen and an image attached. Two styles and three themes make six runs, eighteen
 * pictures in all. Each picture continues from the state of the one before, so the order of the
 * steps matters.
 */
#include "ConversationSurfaceFixture.h"
#include "conversation/quickactions/ConversationQuickActionViews.h"
#include "conversation/text/ComposerTextView.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <tuple>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

using tarnwick::test::PrintTo;
using ::test::Theme;

struct SurfaceCase {
    const char* name;
    ConversationSurfaceStyle style;
};

class ConversationPictures : public ConversationSurfaceFixture,
                             public testing::WithParamInterface<std::tuple<SurfaceCase, Theme>> { };

// The surface empty with its placeholder, with the picker open, and with a chosen quick action on
// an attachment.
TEST_P(ConversationPictures, EmptyPickerAndChip)
{
    const auto& [surfaceCase, theme] = GetParam();
    const ConversationSurfaceStyle style = surfaceCase.style;
    ::test::applyTheme(theme);
    // The theme is applied before the surface is made, so its widgets are built under it.
    const Surface surface = makeSurface(style);
    // The overlay keeps the size its host window took from the root.
    if (style == ConversationSurfaceStyle::mainWindow)
        surface.window->resize(640, 520);
    settle();
    ::test::saveWidgetPicture(surface.root(), u"empty"_s);

    type(surface, u"/"_s);
    ASSERT_TRUE(surface.picker().isVisible());
    ::test::saveWidgetPicture(surface.root(), u"picker"_s);

    // The slash is already typed, so this completes "/sum". Return takes the highlighted row and
    // leaves "Keep the numbers" as the prompt.
    type(surface, u"sum Keep the numbers"_s);
    press(surface, Qt::Key_Return);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(imagePath())});
    surface.viewModel->importAttachments(data);
    settle();
    ASSERT_TRUE(surface.state().selectedQuickAction);
    ::test::saveWidgetPicture(surface.root(), u"chip"_s);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ConversationPictures,
    testing::Combine(testing::Values(SurfaceCase {"overlay", ConversationSurfaceStyle::overlay},
                         SurfaceCase {"main window", ConversationSurfaceStyle::mainWindow}),
        testing::Values(Theme::light, Theme::dark, Theme::breezeDark)),
    PrintedName());

} // namespace
} // namespace tarnwick::test
