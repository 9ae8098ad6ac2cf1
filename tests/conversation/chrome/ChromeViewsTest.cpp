/*
 * Renders the chrome widgets to images and compares single pixels with the colours resolved from
 * the theme's palette. Transparent pixels show where a shape is rounded or cut out, and opaque or
 * tinted ones show its fill, border and hover state. Theme changes are applied to widgets that
 * already exist, so a colour cached at construction would show up as a mismatch. A gallery of the
 * same widgets is also saved as one picture per theme, for looking at and not for asserting.
 */
#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/ConversationChromeViews.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/MessageTextView.h"
#include "support/WidgetPictures.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick {
namespace {

using test::Theme;

// The colour the widget shows at `point`, from a rendering at the device pixel ratio.
QColor shownColour(QWidget& widget, QPoint point)
{
    // Points are given in the widget's own coordinates, while pixelColor counts device pixels. At
    // a ratio of 2 the point (100, 24) is read from pixel (200, 48).
    const QImage image = test::renderWidget(widget);
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(QPoint(static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio)));
}

// `colour` painted over `background`, as the rendering shows it.
QColor over(const QColor& colour, const QColor& background)
{
    // Blending with QPainter on a premultiplied pixel brings in the painter's own rounding, which
    // a formula on QColor values would not reproduce.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.fillRect(0, 0, 1, 1, colour);
    painter.end();
    return image.pixelColor(0, 0);
}

// Allows 2 steps of 255 per channel for the rounding in blending and premultiplied storage. Alpha
// is compared as well, so a translucent fill does not pass for an opaque one of the same hue.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
}

// The button covers the chrome's rectangle as it is now, so the chrome needs its geometry before
// this call, and a later resize would not carry the button along. The chrome owns the button.
FirstMouseButton* symbolButton(QWidget& chrome, ConversationSymbol symbol, qreal pointSize, ChromeColour tint)
{
    auto* button = new FirstMouseButton(&chrome);
    button->setSymbol(symbol, pointSize);
    button->setTint(tint);
    button->setGeometry(chrome.rect());
    return button;
}

// The overlay's top with its three controls (New Chat hovered), a composer with its model and send
// buttons, the main window background with a message, and every symbol in three tints.
std::unique_ptr<QWidget> chromeGallery()
{
    // The gallery owns every widget below it, directly or through a parent, which is why the raw
    // pointers are never deleted. Siblings created later are painted on top of earlier ones.
    auto gallery = std::make_unique<QWidget>();
    gallery->setAutoFillBackground(true);
    gallery->resize(420, 400);

    // A desktop behind the overlay, so its rounded corners show.
    auto* desktop = new QWidget(gallery.get());
    desktop->setGeometry(0, 0, 420, 180);
    desktop->setAutoFillBackground(true);
    // Only the window role is set on this copy, so the desktop keeps its colour when the theme
    // changes.
    QPalette desktopColour = desktop->palette();
    desktopColour.setColor(QPalette::Window, QColor(0x5a, 0x6e, 0x86));
    desktop->setPalette(desktopColour);
    // A sibling of the desktop and created after it, so it lies on top. The inset of 15 on each
    // side leaves 420 - 30 = 390 by 180 - 30 = 150.
    auto* root = new OverlayBackgroundView(gallery.get());
    root->setGeometry(15, 15, 390, 150);
    auto* bar = new OverlayControlsBarView(root);
    bar->setGeometry(0, 0, 390, ConversationChrome::overlayControlsHeight);
    auto* close = new OverlayCloseButtonChromeView(bar);
    close->setGeometry(16, 10, ConversationChrome::overlayCloseButtonSize, ConversationChrome::overlayCloseButtonSize);
    symbolButton(*close, ConversationSymbol::xmark, ConversationChrome::overlayCloseSymbolPointSize,
        ChromeColour(SemanticColour::white, 0.92));
    const int utility = ConversationChrome::overlayUtilityButtonSize;
    auto* open = new OverlayUtilityButtonChromeView(bar);
    // Laid out from the right: a margin of 17, New Chat, a gap of 8, then this button. With
    // buttons of 28, for example, this one starts at 309 and New Chat at 345.
    open->setGeometry(390 - 17 - utility - 8 - utility, 4, utility, utility);
    symbolButton(*open, ConversationSymbol::squareOnSquare, ConversationChrome::overlayUtilitySymbolPointSize,
        SemanticColour::secondaryLabel);
    auto* newChat = new OverlayUtilityButtonChromeView(bar);
    newChat->setGeometry(390 - 17 - utility, 4, utility, utility);
    newChat->setHover(true);
    symbolButton(*newChat, ConversationSymbol::squareAndPencil, ConversationChrome::overlayUtilitySymbolPointSize,
        SemanticColour::label);

    auto* composer = new ConversationComposerChromeView(root);
    // Inset by 12 at the left, right and bottom: 390 - 24 = 366 wide, with its top at 150 - 12 -
    // 48 = 90.
    composer->setGeometry(12, 150 - 12 - 48, 366, 48);
    auto* text = new ComposerTextView(composer);
    text->applyTextAppearance(13);
    text->setPlaceholder(QStringLiteral("Ask anything \u00b7 Ctrl+Shift+2 to attach screenshot"));
    // The width is what the margins, gaps and the two buttons leave over: 268, so the text spans
    // 12 to 279.
    text->setGeometry(12, 10, 366 - 12 - 10 - 8 - 28 - 8 - 32, 28);
    auto* model = new QWidget(composer);
    // QRect::right() is the last column inside, x + width - 1, so adding 9 leaves a gap of 8. The
    // model button starts at 288 and the send button at 324, which ends 10 short of the composer's
    // edge.
    model->setGeometry(text->geometry().right() + 9, 10, 28, 28);
    symbolButton(*model, ConversationSymbol::boltFill, 11, SemanticColour::secondaryLabel);
    auto* send = new QWidget(composer);
    send->setGeometry(model->geometry().right() + 9, 8, 32, 32);
    symbolButton(*send, ConversationSymbol::arrowUpCircleFill, 20, SemanticColour::controlAccent);

    auto* main = new MainWindowBackgroundView(gallery.get());
    main->setGeometry(15, 190, 390, 56);
    auto* message = new MessageTextView(main);
    message->setText(QStringLiteral("Message text on the main window background <b>as typed</b>"));
    // The height is asked for after the text is set, because it depends on how that text wraps at
    // 366.
    message->setGeometry(12, 10, 366, message->fittingHeight(366));

    // The three rows start at 260, 300 and 340, and the last ends at 368 of the 400 available.
    // With steps of 30 a row holds 13 whole cells in the width of 420; more symbols need a wider
    // gallery.
    const ChromeColour tints[] = {SemanticColour::label, SemanticColour::secondaryLabel, SemanticColour::systemRed};
    int y = 260;
    for (const ChromeColour tint : tints) {
        int x = 15;
        for (const ConversationSymbol symbol : allConversationSymbols) {
            auto* cell = new QWidget(gallery.get());
            cell->setGeometry(x, y, 28, 28);
            symbolButton(*cell, symbol, 14, tint);
            x += 30;
        }
        y += 40;
    }
    return gallery;
}

TEST(ChromeViews, LightAndDarkPictures)
{
    const std::unique_ptr<QWidget> gallery = chromeGallery();
    test::saveWidgetPicture(*gallery, QStringLiteral("light"));
    // The same widgets, not rebuilt, after a theme change.
    test::applyTheme(Theme::dark);
    test::saveWidgetPicture(*gallery, QStringLiteral("dark"));
}

TEST(ChromeViews, AChromeViewFollowsAThemeChangeWithoutBeingRebuilt)
{
    ConversationComposerChromeView chrome;
    chrome.resize(200, 48);
    const QPoint centre(100, 24);
    // The expectation is resolved from the theme's palette and not from the widget, so a widget
    // with a stale palette cannot agree with itself.
    const auto expected
        = [](Theme theme) { return ConversationChrome::underWindowBackgroundMaterial.resolved(test::palette(theme)); };
    EXPECT_TRUE(near(shownColour(chrome, centre), expected(Theme::light)));
    test::applyTheme(Theme::dark);
    EXPECT_TRUE(near(shownColour(chrome, centre), expected(Theme::dark)))
        << shownColour(chrome, centre).name(QColor::HexArgb).toStdString();
}

TEST(ChromeViews, ComposerChromeIsRoundedWithAFaintBorder)
{
    ConversationComposerChromeView chrome;
    chrome.resize(200, 48);
    EXPECT_EQ(shownColour(chrome, QPoint(0, 0)).alpha(), 0) << "the corner lies outside the rounding";
    const QPalette light = test::palette(Theme::light);
    const QColor fill = ConversationChrome::underWindowBackgroundMaterial.resolved(light);
    const QColor border = ChromeColour(SemanticColour::separator, 0.12).resolved(light);
    // The middle of the top edge, away from the rounding. The border is translucent, so the pixel
    // shows it blended over the fill.
    EXPECT_TRUE(near(shownColour(chrome, QPoint(100, 0)), over(border, fill)));
}

TEST(ChromeViews, CloseChromeStaysACircleAtAnySize)
{
    // At 16 the circle has radius 8 around (8, 8). Even the inner corner of pixel (1, 1), at (2,
    // 2), is about 8.5 from that centre, so antialiasing does not reach it.
    for (const int side : {16, 40}) {
        OverlayCloseButtonChromeView chrome;
        chrome.resize(side, side);
        EXPECT_EQ(shownColour(chrome, QPoint(1, 1)).alpha(), 0) << side;
        EXPECT_EQ(shownColour(chrome, QPoint(side - 2, side - 2)).alpha(), 0) << side;
        EXPECT_GT(shownColour(chrome, QPoint(side / 2, side / 2)).alpha(), 0) << side;
    }
}

TEST(ChromeViews, HoverDarkensTheCloseChromeAndFillsTheUtilityChrome)
{
    OverlayCloseButtonChromeView close;
    close.resize(16, 16);
    const QPalette light = test::palette(Theme::light);
    // No symbol button is added here, so the centre pixel shows the chrome alone.
    EXPECT_TRUE(near(shownColour(close, QPoint(8, 8)), ChromeColour(SemanticColour::label, 0.32).resolved(light)));
    close.setHover(true);
    EXPECT_TRUE(near(shownColour(close, QPoint(8, 8)), ChromeColour(SemanticColour::label, 0.44).resolved(light)));

    OverlayUtilityButtonChromeView utility;
    utility.resize(28, 28);
    // Without hover the utility chrome paints nothing, unlike the close chrome, which has a fill
    // in both states.
    EXPECT_EQ(shownColour(utility, QPoint(14, 14)).alpha(), 0);
    utility.setHover(true);
    EXPECT_TRUE(near(shownColour(utility, QPoint(14, 14)), ChromeColour(SemanticColour::label, 0.10).resolved(light)));
    EXPECT_EQ(shownColour(utility, QPoint(0, 0)).alpha(), 0) << "rounded by 7";
}

TEST(ChromeViews, ControlsBarStaysInsideTheOverlaysRoundedCorners)
{
    OverlayBackgroundView root;
    root.resize(390, 200);
    auto* bar = new OverlayControlsBarView(&root);
    // The bar spans the full width at the very top, so a square background would paint over the
    // root's rounded corners. Its pixels are probed through a rendering of the root.
    bar->setGeometry(0, 0, 390, ConversationChrome::overlayControlsHeight);
    EXPECT_EQ(shownColour(root, QPoint(1, 1)).alpha(), 0);
    EXPECT_EQ(shownColour(root, QPoint(388, 1)).alpha(), 0);
    EXPECT_GT(shownColour(root, QPoint(195, 1)).alpha(), 0);
    EXPECT_EQ(shownColour(root, QPoint(1, 198)).alpha(), 0) << "the root's own corners are rounded too";
}

TEST(ChromeViews, MainWindowBackgroundIsTheWindowColour)
{
    MainWindowBackgroundView root;
    root.resize(100, 100);
    test::applyTheme(Theme::dark);
    // An exact match is possible since an opaque colour involves no blending, and the corner pixel
    // shows that this background is not rounded.
    EXPECT_EQ(shownColour(root, QPoint(0, 0)), test::palette(Theme::dark).color(QPalette::Window));
}

TEST(ChromeViews, OverlayRootReportsThePointerEnteringAndLeaving)
{
    OverlayBackgroundView root;
    std::vector<bool> reports;
    root.onHoverChanged = [&reports](bool inside) { reports.push_back(inside); };
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers before it returns, so the reports are complete without running an event
    // loop or moving the real pointer.
    QCoreApplication::sendEvent(&root, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&root, &leave);
    EXPECT_EQ(reports, (std::vector<bool> {true, false}));
}

TEST(FirstMouseButtonLook, DrawsItsSymbolInItsTintFromThePalette)
{
    FirstMouseButton button;
    button.resize(28, 28);
    button.setSymbol(ConversationSymbol::stopCircleFill, 14);
    button.setTint(SemanticColour::systemRed);
    // Inside the circle, off the square cut out of it.
    const QPoint onCircle(14, 7);
    // An exact match needs a pixel fully covered by the symbol, not one on its antialiased edge.
    EXPECT_EQ(shownColour(button, onCircle), QColor(0xff, 0x3b, 0x30));
    // Full transparency here also shows that the button paints no background of its own.
    EXPECT_EQ(shownColour(button, QPoint(14, 14)).alpha(), 0) << "the stop square is cut out";
    button.setTint(SemanticColour::label);
    EXPECT_EQ(shownColour(button, onCircle), test::palette(Theme::light).color(QPalette::WindowText));
    test::applyTheme(Theme::dark);
    EXPECT_EQ(shownColour(button, onCircle), test::palette(Theme::dark).color(QPalette::WindowText));
}

} // namespace
} // namespace tarnwick
