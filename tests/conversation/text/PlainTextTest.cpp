#include "conversation/text/PlainText.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

// What a tooltip shows: Qt reads it as rich text when it looks like markup.
QString shownText(const QString& toolTip)
{
    QTextDocument document;
    if (Qt::mightBeRichText(toolTip))
        document.setHtml(toolTip);
    else
        document.setPlainText(toolTip);
    return document.toPlainText();
}

struct ToolTipCase {
    const char* name;
    QString text;
};

class PlainToolTip : public testing::TestWithParam<ToolTipCase> { };

TEST_P(PlainToolTip, ShowsTextExactlyAsItIs)
{
    EXPECT_EQ(shownText(plainToolTip(GetParam().text)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainToolTip,
    testing::Values(ToolTipCase {"markup", QStringLiteral("<b>report</b>.pdf")},
        ToolTipCase {"entity", QStringLiteral("a &amp; b")},
        ToolTipCase {"shortcut in parentheses", QStringLiteral("Open in Main Window (Ctrl+O)")},
        ToolTipCase {"angle brackets", QStringLiteral("x < y > z")}),
    test::CaseName());

TEST(EmptyToolTip, StaysEmpty)
{
    EXPECT_EQ(plainToolTip(QString()), QString());
}

} // namespace
} // namespace tarnwick
