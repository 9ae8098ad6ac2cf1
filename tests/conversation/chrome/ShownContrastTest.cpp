// Contrast measured on what the widgets paint: text at 4.5:1, a control's visible shape at 3:1, in
// every theme, including one that leaves the placeholder colour dark.
#include "support/ShownContrast.h"
#include "conversation/assistant/AssistantCodeBlockStyle.h"
#include "conversation/attachments/FileAttachmentCardView.h"
#include "conversation/chrome/ChromeColour.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/icons/ConversationSymbol.h"
#include "conversation/rows/MessageRows.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/MessageTextView.h"
#include "conversation/text/WrappingLabel.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::PrintTo;
using ::test::Theme;

// The part of a picture to measure, and the least contrast it must show.
struct Measured {
    QImage image;
    QRect area;
    double least;
};

// A widget on the window background, as the surfaces hold it.
struct OnWindow {
    // The layout makes the window the parent of the content, so the content must be created with
    // new and dies with this object. Pictures and positions have to be taken while the host is
    // alive.
    QWidget window;
    explicit OnWindow(QWidget* content, QSize size)
    {
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(content);
        window.resize(size);
    }
};

Measured composerPlaceholder()
{
    auto* composer = new ComposerTextView;
    composer->applyTextAppearance(13);
    composer->setPlaceholder(u"Ask anything"_s);
    OnWindow host(composer, {320, 60});
    // The field is left empty so that the placeholder shows. Braces evaluate from left to right,
    // so the rendering comes before geometry() is read; a layout need not have placed its widget
    // earlier. As a direct child, the composer has its geometry in window coordinates.
    return {::test::renderWidget(host.window), composer->geometry(), 4.5};
}

// Paints the code block's box and header straight into an image, with no widget involved. The box
// leaves the same margin of 8 on each side as the hosted widgets have.
Measured codeBlockLabel()
{
    QImage image(320, 80, QImage::Format_ARGB32_Premultiplied);
    const QPalette palette = QApplication::palette();
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    QFont body = QApplication::font();
    body.setPixelSize(14);
    const QRectF box(8, 8, 304, 64);
    AssistantCodeBlockStyle::paintBox(painter, box, palette);
    const QRectF header = AssistantCodeBlockStyle::headerRect(box, body);
    AssistantCodeBlockStyle::paintHeader(painter, header, u"PYTHON"_s, body, palette, 40);
    painter.end();
    // Rounds the header outwards to whole pixels, so no part of the label is cut from the measured
    // area.
    return {image, header.toAlignedRect(), 4.5};
}

Measured userBubble()
{
    QWidget* row = MessageRows::userMessageRow(MessageRows::userMessageTextView(u"What is on my screen?"_s, 13));
    OnWindow host(row, {360, 80});
    const QImage image = ::test::renderWidget(host.window);
    const auto* text = row->findChild<MessageTextView*>();
    // The text is nested inside the row, so its own position would be relative to its parent;
    // mapTo gives it in the coordinates of the picture.
    return {image, QRect(text->mapTo(&host.window, QPoint(0, 0)), text->size()), 4.5};
}

// Takes a pointer to the card's getter, so the name and the detail line share one setup and differ
// only in the label that is measured.
Measured fileCardLabel(WrappingLabel& (FileAttachmentCardView::*label)() const)
{
    auto* card = new FileAttachmentCardView(nullptr);
    card->configure(u"quarterly report.pdf"_s, u"PDF document · 2 KB"_s, std::nullopt, [] {});
    OnWindow host(card, {300, 90});
    const QImage image = ::test::renderWidget(host.window);
    const WrappingLabel& shown = (card->*label)();
    return {image, QRect(shown.mapTo(&host.window, QPoint(0, 0)), shown.size()), 4.5};
}

Measured disabledSendButton()
{
    auto* button = new FirstMouseButton;
    button->setSymbol(ConversationSymbol::arrowUpCircleFill, 20);
    button->setTint(SemanticColour::disabledControl);
    button->setFixedSize(32, 32);
    button->setEnabled(false);
    OnWindow host(button, {48, 48});
    // The visible shape of a control needs 3:1, less than text. The button of 32 and two margins
    // of 8 fill the 48 exactly.
    return {::test::renderWidget(host.window), button->geometry(), 3};
}

// Holds a function and not a finished measurement, because the widgets must be built only after
// the case's theme is applied.
struct ContrastCase {
    const char* name;
    std::function<Measured()> measure;
};

const ContrastCase contrastCases[] = {
    {"ComposerPlaceholder", composerPlaceholder},
    {"CodeBlockLabel", codeBlockLabel},
    {"UserBubble", userBubble},
    {"FileCardName", [] { return fileCardLabel(&FileAttachmentCardView::filenameLabel); }},
    {"FileCardDetail", [] { return fileCardLabel(&FileAttachmentCardView::detailLabel); }},
    {"DisabledSendButton", disabledSendButton},
};

class ShownContrast : public testing::TestWithParam<std::tuple<ContrastCase, Theme>> { };

TEST_P(ShownContrast, ReachesTheGuidelines)
{
    const auto& [row, theme] = GetParam();
    ::test::applyTheme(theme);
    // Runs after the theme is applied, since the code block reads the application's palette as it
    // paints. The picture is saved before the check, so a failing case leaves one too.
    const Measured measured = row.measure();
    ::test::savePicture(measured.image);
    const QColor window = QApplication::palette().color(QPalette::Window);
    EXPECT_GE(::test::shownContrast(measured.image, measured.area, window), measured.least);
}

// Six surfaces in three themes give eighteen tests.
INSTANTIATE_TEST_SUITE_P(Surfaces, ShownContrast,
    testing::Combine(testing::ValuesIn(contrastCases), testing::Values(Theme::light, Theme::dark, Theme::breezeDark)),
    test::PrintedName());

} // namespace
} // namespace tarnwick
