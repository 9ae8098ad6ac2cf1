#include "ConversationSurfaceFixture.h"
#include "conversation/quickactions/ConversationQuickActionViews.h"
#include "conversation/text/ComposerTextView.h"
#include "support/WidgetPictures.h"

#include <QMimeData>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

using ::test::Theme;

class ConversationPictures : public ConversationSurfaceFixture,
                             public testing::WithParamInterface<ConversationSurfaceStyle> { };

// The surface empty with its placeholder, with the picker open, and with a chosen quick action on
// an attachment, in both themes.
TEST_P(ConversationPictures, EmptyPickerAndChip)
{
    for (const Theme theme : {Theme::light, Theme::dark}) {
        ::test::applyTheme(theme);
        const QString themeName = theme == Theme::light ? u"light"_s : u"dark"_s;
        const Surface surface = makeSurface(GetParam());
        if (GetParam() == ConversationSurfaceStyle::mainWindow)
            surface.window->resize(640, 520);
        settle();
        ::test::saveWidgetPicture(surface.root(), u"empty-"_s + themeName);

        type(surface, u"/"_s);
        ASSERT_TRUE(surface.picker().isVisible());
        ::test::saveWidgetPicture(surface.root(), u"picker-"_s + themeName);

        type(surface, u"sum Keep the numbers"_s);
        press(surface, Qt::Key_Return);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(imagePath())});
        surface.viewModel->importAttachments(data);
        settle();
        ASSERT_TRUE(surface.state().selectedQuickAction);
        ::test::saveWidgetPicture(surface.root(), u"chip-"_s + themeName);
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ConversationPictures,
    testing::Values(ConversationSurfaceStyle::overlay, ConversationSurfaceStyle::mainWindow),
    [](const testing::TestParamInfo<ConversationSurfaceStyle>& row) {
        return row.param == ConversationSurfaceStyle::overlay ? "Overlay" : "MainWindow";
    });

} // namespace
} // namespace tarnwick::test
