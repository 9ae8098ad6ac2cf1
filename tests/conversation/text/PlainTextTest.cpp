#include "conversation/text/PlainText.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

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

TEST(PlainToolTip, ShowsTextExactlyAsItIs)
{
    for (const QString& text : {QStringLiteral("<b>report</b>.pdf"), QStringLiteral("a &amp; b"),
             QStringLiteral("Open in Main Window (Ctrl+O)"), QStringLiteral("x < y > z")}) {
        EXPECT_EQ(shownText(plainToolTip(text)), text) << text.toStdString();
    }
    EXPECT_EQ(plainToolTip(QString()), QString());
}

} // namespace
} // namespace tarnwick
