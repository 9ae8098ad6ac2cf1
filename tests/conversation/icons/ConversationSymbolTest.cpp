/*
 * Checks each conversation symbol from its resource path to its rendered pixels. One parameterised
 * suite runs over allConversationSymbols, so a symbol added to that list is tested without further
 * code, while a second suite probes two chosen pixels of some filled symbols. The other tests pin
 * file names, the alpha of the tint and box sizes. The last one asserts nothing itself and draws
 * every symbol on two sheets.
 */
#include "conversation/icons/ConversationSymbol.h"
#include "support/WidgetPictures.h"

#include <QFile>
#include <QLabel>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <ostream>

namespace tarnwick {
namespace {

std::string nameOf(ConversationSymbol symbol)
{
    // Keeps the last path part and drops the four characters of ".svg":
    // ":/conversation/symbols/doc.on.doc.svg" becomes "doc.on.doc" and then "doc_on_doc".
    // GoogleTest accepts only letters, digits and underscores in the names of parameterised tests.
    std::string name = symbolFile(symbol).section(u'/', -1).chopped(4).toStdString();
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

class EverySymbol : public testing::TestWithParam<ConversationSymbol> { };

TEST_P(EverySymbol, IsOneOfOurSquareSvgFiles)
{
    QFile file(symbolFile(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << symbolFile(GetParam()).toStdString();
    QSvgRenderer renderer(file.readAll());
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBoxF().width(), renderer.viewBoxF().height());
}

TEST_P(EverySymbol, RendersInTheTintAtTheDevicePixelRatio)
{
    const QColor tint(0x20, 0x80, 0xd0);
    // The size is in logical pixels, so 22 at a ratio of 2 must give 44 device pixels a side.
    const QPixmap pixmap = symbolPixmap(GetParam(), 22, tint, 2);
    EXPECT_EQ(pixmap.size(), QSize(44, 44));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Only opaque pixels are compared. On soft edges the colour goes through premultiplied
            // alpha and rounding, so it need not equal the tint exactly.
            if (colour.alpha() < 255)
                continue;
            ++drawn;
            EXPECT_EQ(colour.rgb(), tint.rgb()) << x << "," << y;
        }
    }
    // Without this count an empty pixmap would pass, because the loop would have compared nothing.
    EXPECT_GT(drawn, 20) << "the glyph shows";
}

INSTANTIATE_TEST_SUITE_P(Symbols, EverySymbol, testing::ValuesIn(allConversationSymbols),
    [](const testing::TestParamInfo<ConversationSymbol>& row) { return nameOf(row.param); });

TEST(ConversationSymbols, FileNamesAreTheDesktopSymbolNames)
{
    EXPECT_EQ(symbolFile(ConversationSymbol::arrowUpCircleFill),
        QStringLiteral(":/conversation/symbols/arrow.up.circle.fill.svg"));
    EXPECT_EQ(symbolFile(ConversationSymbol::docOnDoc), QStringLiteral(":/conversation/symbols/doc.on.doc.svg"));
}

TEST(ConversationSymbols, AlphaOfTheTintCarriesOver)
{
    // The probed pixel (12, 4) is one that the cut-out cases below also expect to be drawn for
    // this symbol. The tolerance of 2 leaves room for rounding.
    const QImage image = symbolPixmap(ConversationSymbol::stopCircleFill, 24, QColor(0, 0, 0, 128), 1).toImage();
    EXPECT_NEAR(image.pixelColor(12, 4).alpha(), 128, 2);
}

struct CutOutCase {
    const char* name;
    ConversationSymbol symbol;
    QPoint drawn; // in a 24-pixel rendering
    QPoint cutOut;
};

// Test names and failure messages show the case by its name.
void PrintTo(const CutOutCase& row, std::ostream* out)
{
    *out << row.name;
}

class FilledSymbol : public testing::TestWithParam<CutOutCase> { };

// A filled symbol is one colour: its inner glyph is a hole, so it shows whatever is behind.
TEST_P(FilledSymbol, ItsInnerGlyphIsCutOut)
{
    const QImage image = symbolPixmap(GetParam().symbol, 24, Qt::black, 1).toImage();
    EXPECT_EQ(image.pixelColor(GetParam().drawn).alpha(), 255);
    EXPECT_EQ(image.pixelColor(GetParam().cutOut).alpha(), 0);
}

INSTANTIATE_TEST_SUITE_P(Symbols, FilledSymbol,
    testing::Values(CutOutCase {"arrowUp", ConversationSymbol::arrowUpCircleFill, {12, 4}, {12, 14}},
        CutOutCase {"stop", ConversationSymbol::stopCircleFill, {12, 4}, {12, 12}},
        CutOutCase {"xmark", ConversationSymbol::xmarkCircleFill, {12, 4}, {12, 12}},
        CutOutCase {"exclamationmark", ConversationSymbol::exclamationmarkCircleFill, {12, 4}, {12, 10}}),
    [](const testing::TestParamInfo<CutOutCase>& row) { return std::string(row.param.name); });

TEST(ConversationSymbols, ABoxFitsAGlyphOfThePointSize)
{
    // Both expectations keep the ratio 11 to 7: 14 * 11 / 7 is 22, and 7 * 11 / 7 is 11.
    EXPECT_EQ(symbolBoxSize(14), 22);
    EXPECT_EQ(symbolBoxSize(7), 11);
}

// Every symbol large, in the label colour of a light and a dark palette, for a person to judge.
TEST(ConversationSymbols, SheetPictures)
{
    for (const test::Theme theme : {test::Theme::light, test::Theme::dark}) {
        const QPalette palette = test::palette(theme);
        QWidget sheet;
        // Room for 13 cells of 48 pixels with a gap of 8 each, after a left margin of 8: 736 in
        // all. A 14th symbol would start at x = 736, outside the sheet, so the 13 has to grow with
        // the list.
        sheet.resize(13 * 56 + 8, 64);
        sheet.setAutoFillBackground(true);
        sheet.setPalette(palette);
        int x = 8;
        for (const ConversationSymbol symbol : allConversationSymbols) {
            auto* cell = new QLabel(&sheet);
            cell->setPixmap(symbolPixmap(symbol, 48, palette.color(QPalette::WindowText), 1));
            cell->setGeometry(x, 8, 48, 48);
            x += 56;
        }
        test::saveWidgetPicture(sheet, theme == test::Theme::light ? QStringLiteral("light") : QStringLiteral("dark"));
    }
}

} // namespace
} // namespace tarnwick
