/*
 * Gives Markdown to the answer view and checks what the reader gets from it: the blocks, tables,
 * code boxes, formulas and images in the document, the colours, the clipboard, the accessible name
 * and the links that open. A test makes its own view, sizes it and calls update; text and
 * structure can be read at once, but formulas, highlighting and images come later through the
 * event loop, so tests that need them wait first. Clicks on links and placeholders are made by
 * emitting anchorClicked with the address found in the document.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/document/MarkdownDocumentProperties.h"
#include "markdown/source/AssistantMarkdownView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

class RenderingTest : public testing::Test {
protected:
    // Waits until the formulas, highlighting and images of the answer have arrived.
    static void settle(AssistantMarkdownContentView& view, qsizetype formulas, qsizetype images)
    {
        // The counts must match exactly, so a wrong expected number is never met, even when
        // everything has arrived. Highlighting adds no image and needs a wait of its own.
        test::spinUntil(
            [&] {
                return test::imageFormats(*view.document(), true).size() == formulas
                    && test::imageFormats(*view.document(), false).size() == images;
            },
            test::mathLiveness);
    }
};

TEST_F(RenderingTest, ReferenceAnswerRendersEveryConstruct)
{
    // Declared before the view, so it is destroyed after it and can answer for as long as the view
    // may ask.
    test::FakeBackend server;
    server.on(
        "GET", "/picture.png", test::FakeBackend::respond(200, test::pngImage(120, 40, Qt::darkCyan), "image/png"));
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(560, 10);
    view.update(test::referenceAnswer(server.url("/picture.png").toString()), 13);
    // The picture loads only when asked for.
    const auto offered = test::placeholders(*view.document());
    // Has to hold before front() is used on the list.
    ASSERT_EQ(offered.size(), 1u);
    // The placeholder is a link, so emitting the view's own signal with its address asks for the
    // picture as a click would, without working out mouse positions.
    Q_EMIT view.anchorClicked(QUrl(offered.front().second.anchorHref()));
    settle(view, 2, 1);
    // Highlighting arrives on its own; wait for the keyword colour.
    const auto highlighted = [&view] {
        // One step into the code frame, so that charFormat reads the first character, the d of
        // "def".
        QTextCursor cursor(view.codeBlocks().front().frame->firstCursorPosition());
        cursor.movePosition(QTextCursor::NextCharacter);
        // Any colour but the plain text colour will do, so the test does not depend on the
        // highlighting theme.
        return cursor.charFormat().foreground().color() != view.palette().color(QPalette::Text);
    };
    test::spinUntil(highlighted, test::mathLiveness);
    const QTextDocument& document = *view.document();
    const QStringList blocks = test::blockTexts(document);

    // List items are blocks of their own, with the marker and a tab as part of the text; this is
    // why the expected strings spell out numbers, bullets and task boxes.
    EXPECT_TRUE(blocks.contains(u"Heading one"_s));
    EXPECT_TRUE(blocks.contains(u"3.\tthird"_s));
    EXPECT_TRUE(blocks.contains(u"4.\tfourth"_s));
    EXPECT_TRUE(blocks.contains(u"\u25E6\tnested bullet"_s));
    EXPECT_TRUE(blocks.contains(u"\u2610\topen task"_s));
    EXPECT_TRUE(blocks.contains(u"\u2611\tdone task"_s));

    QTextTable* table = test::firstTable(document);
    ASSERT_NE(table, nullptr);
    // The heading row counts: row 0 holds "Centre", and the last of the three rows is row 2.
    EXPECT_EQ(test::tableRowCount(document), 3);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(test::tableCell(document, 0, 1).firstCursorPosition().block().text(), u"Centre"_s);
    EXPECT_EQ(test::tableCell(document, 2, 2).firstCursorPosition().block().text(), u"333"_s);
    // The mask drops the vertical bits, so only the horizontal alignment of the column is
    // compared.
    EXPECT_EQ(
        test::tableCell(document, 2, 2).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
        Qt::AlignRight);
    EXPECT_EQ(
        test::tableCell(document, 1, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
        Qt::AlignHCenter);

    // An assertion, because the lines below index both blocks.
    ASSERT_EQ(view.codeBlocks().size(), 2u);
    EXPECT_EQ(view.codeBlocks()[0].languageLabel, u"PYTHON"_s);
    // The code keeps its inner line feed and indentation but has no line feed at its end, which
    // matters for what gets copied.
    EXPECT_EQ(view.codeBlocks()[0].code, u"def greet(name):\n    return \"Hello, \" + name  # friendly"_s);
    EXPECT_EQ(view.codeBlocks()[1].languageLabel, u"CODE"_s);
    EXPECT_EQ(view.codeBlocks()[1].code, u"plain block"_s);
    // The box spans the answer's width even for one short line.
    EXPECT_EQ(view.document()->documentLayout()->frameBoundingRect(view.codeBlocks()[1].frame).width(), 560);

    // The formats come in document order, the inline formula before the display one. Each keeps
    // its TeX with the dollar signs as a property.
    const QList<QTextImageFormat> formulas = test::imageFormats(document, true);
    EXPECT_EQ(formulas[0].property(MathSourceProperty).toString(), u"$x^2 + y_1$"_s);
    EXPECT_EQ(formulas[0].verticalAlignment(), QTextCharFormat::AlignMiddle);
    EXPECT_EQ(formulas[1].property(MathSourceProperty).toString(), u"$$\\int_0^1 f(x)\\,dx = \\frac{1}{2}$$"_s);
    EXPECT_FALSE(document.toPlainText().contains(u"\\frac"_s)) << "display math still shows its source";

    // The picture was served 120 pixels wide and fits into 560, so it keeps its own width.
    EXPECT_EQ(test::imageFormats(document, false).front().width(), 120);
    EXPECT_GT(view.height(), 400);
    // The view was given a height of 10 and has since taken the measured height of its content,
    // cut to whole pixels.
    EXPECT_EQ(view.height(), static_cast<int>(view.lastMeasured().height));
    ::test::savePicture(view.grab().toImage());
}

TEST_F(RenderingTest, ColoursComeFromThePalette)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    QPalette dark = view.palette();
    // The four roles get colours of their own, set before the first update, so the first rendering
    // already has to use them.
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x55));
    dark.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
    view.setPalette(dark);
    view.resize(400, 10);
    view.update(u"Dark *text*\n\n> quoted\n\n```sh\necho hi\n```\n"_s, 13);
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0xee, 0xee, 0xee));
    ::test::savePicture(view.grab().toImage());
    // A palette change renders the answer again in the new colours.
    view.setPalette(view.style()->standardPalette());
    // The answer has been rendered again, so a new cursor is placed in the new text instead of
    // keeping the one from before.
    cursor = QTextCursor(view.document());
    cursor.movePosition(QTextCursor::NextCharacter);
    // The standard palette depends on the style, so the expected colour is read from the view and
    // not written out.
    EXPECT_EQ(cursor.charFormat().foreground().color(), view.palette().color(QPalette::Text));
}

TEST_F(RenderingTest, CopyButtonPutsOnlyTheCodeOnTheClipboard)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(400, 10);
    // The quotes and angle brackets have to reach the clipboard unchanged as plain text but
    // escaped in the HTML, where <b> would otherwise turn into bold type.
    view.update(u"Intro\n\n```json\n{\"a\": \"<b>\"}\n```\n"_s, 13);
    ASSERT_EQ(view.copyButtons().size(), 1u);
    QToolButton* button = view.copyButtons().front();
    EXPECT_EQ(button->text(), u"Copy"_s);
    EXPECT_EQ(button->toolTip(), u"Copy code"_s);
    EXPECT_EQ(view.codeBlocks().front().languageLabel, u"JSON"_s);
    // Puts known text on the clipboard, so that a click that copies nothing cannot pass on what an
    // earlier test left there.
    QApplication::clipboard()->setText(u"something else"_s);
    button->click();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    EXPECT_EQ(copied->text(), u"{\"a\": \"<b>\"}"_s);
    EXPECT_TRUE(copied->hasHtml());
    EXPECT_TRUE(copied->html().contains(u"{&quot;a&quot;: &quot;&lt;b&gt;&quot;}"_s)) << copied->html().toStdString();
    // The language label is drawn with the box but is not part of the code, so it must not be
    // copied.
    EXPECT_FALSE(copied->html().contains(u"JSON"_s));
}

TEST_F(RenderingTest, SelectionCopiesPlainTextAndHTML)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(400, 10);
    view.update(u"Some **bold** words.\n\n- item"_s, 13);
    view.selectAll();
    view.copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    // The paragraph break becomes one line feed, though the source has a blank line, and the list
    // item is copied with its bullet and tab.
    EXPECT_EQ(copied->text(), u"Some bold words.\n\u2022\titem"_s);
    EXPECT_TRUE(copied->html().contains(u"bold"_s));
}

TEST_F(RenderingTest, SelectionCopiesFormulasAsTheirTeX)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(400, 10);
    view.update(u"The area is $\\pi r^2$.\n\n$$\na^2 + b^2 = c^2\n$$"_s, 13);
    // The formulas must be images before the selection is copied; otherwise the test could pass on
    // source text that had not been typeset yet.
    test::spinUntil([&] { return !view.awaitsResources(); }, test::mathLiveness);
    ASSERT_EQ(test::imageFormats(*view.document(), true).size(), 2);
    view.selectAll();
    view.copy();
    // An image takes up one placeholder character in a QTextDocument, so copying has to put the
    // TeX in its place. The display formula comes out on one line, without the line feeds that
    // stood inside its $$.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), u"The area is $\\pi r^2$.\n$$a^2 + b^2 = c^2$$"_s);
}

// md4c (and GitHub) end a quote, and a fence left open in it, at the blank line; the fences after it
// pair up as written, whether the answer arrives at once or line by line.
TEST_F(RenderingTest, AQuotedFenceLeftOpenEndsWithTheQuote)
{
    const QString answer = u"> ```\n> error: file not found\n\n```bash\ntouch file.txt\n```\n\nThen run:\n\n"
                           u"```bash\nls -l\n```\n\nDone."_s;
    for (const bool streamed : {false, true}) {
        AssistantMarkdownContentView view(test::markdownTestServices());
        view.resize(420, 10);
        // When streamed, the view gets every beginning of the answer, one character longer each
        // time, so fences are also seen half written. Otherwise the loop starts at the full length
        // and runs once.
        for (qsizetype length = streamed ? 1 : answer.size(); length <= answer.size(); ++length)
            view.update(answer.left(length), 13);
        view.setAnswerComplete(true);
        QStringList codes;
        for (const RenderedCodeBlock& block : view.codeBlocks())
            codes.append(block.code);
        // The quoted fence gives one block of its own. If it stayed open past the quote, the later
        // fences would pair up wrongly, and the commands and the text between them would change
        // places.
        EXPECT_EQ(codes, (QStringList {u"error: file not found"_s, u"touch file.txt"_s, u"ls -l"_s})) << streamed;
        EXPECT_TRUE(test::blockTexts(*view.document()).contains(u"Then run:"_s)) << streamed;
    }
}

// The accessible name is the answer as shown, not its Markdown source, and it is not set again for
// every streamed piece.
TEST_F(RenderingTest, AccessibleNameIsTheShownText)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(420, 10);
    view.update(u"# Title\n\nSome **bold** text\n\n- [x] done\n\nMore t"_s, 13);
    // Headings, bold and task items appear without their Markdown signs, and an unfinished last
    // word is included.
    EXPECT_EQ(view.accessibleName(), u"Title\nSome bold text\n\u2611\tdone\nMore t"_s);
    // Two more characters arrive, but the name still ends in "More t"; setAnswerComplete brings it
    // up to date.
    view.update(u"# Title\n\nSome **bold** text\n\n- [x] done\n\nMore tex"_s, 13);
    EXPECT_EQ(view.accessibleName(), u"Title\nSome bold text\n\u2611\tdone\nMore t"_s) << "set again for a piece";
    view.setAnswerComplete(true);
    EXPECT_EQ(view.accessibleName(), u"Title\nSome bold text\n\u2611\tdone\nMore tex"_s);
    // An answer that is already complete can still be updated, and its name follows, with the
    // formula given as its TeX.
    view.update(u"$$\nx^2\n$$"_s, 13);
    test::spinUntil([&] { return !view.awaitsResources(); }, test::mathLiveness);
    EXPECT_EQ(view.accessibleName(), u"$$x^2$$"_s);
}

// A link as written in the answer, and what a click on it must do.
struct LinkCase {
    const char* name;
    const char* url;
    bool opens;
    const char* opened = nullptr; // what opens, when not the link itself
};

class LinkFilterTest : public testing::TestWithParam<LinkCase> { };

// Checks the rule twice for each link: directly through canOpenMarkdownURL, and through a rendered
// answer whose link is clicked.
TEST_P(LinkFilterTest, OnlyWebAndMailLinksOpenThroughTheDesktop)
{
    const LinkCase& row = GetParam();
    const QUrl url(QString::fromUtf8(row.url));
    EXPECT_EQ(AssistantMarkdownView::canOpenMarkdownURL(url), row.opens);
    // Shared with the test services, which record each opened address here instead of starting a
    // program; the test keeps its own reference to read it afterwards.
    auto opened = std::make_shared<std::vector<QUrl>>();
    AssistantMarkdownContentView view(test::markdownTestServices(opened));
    view.resize(300, 10);
    view.update(u"[link](%1)"_s.arg(QString::fromUtf8(row.url)), 13);
    // The link is all there is in the answer, so the first fragment of the first block is the link
    // itself.
    const QTextCharFormat link = view.document()->begin().begin().fragment().charFormat();
    // The address comes from the document and not from the row, so a change made while rendering
    // counts too. Refused links go through the same signal and must open nothing.
    Q_EMIT view.anchorClicked(QUrl(link.anchorHref()));
    const QString expected = QString::fromUtf8(row.opened ? row.opened : row.url);
    // An assertion, because front() on an empty vector is undefined.
    ASSERT_EQ(opened->size(), row.opens ? 1u : 0u);
    if (row.opens) {
        EXPECT_EQ(opened->front(), QUrl(expected));
    }
    // Where the link leads shows before the click.
    EXPECT_EQ(link.toolTip(), row.opens ? QUrl(expected).toString() : QString());
    EXPECT_TRUE(view.document()->toPlainText() == u"link"_s) << "the view never navigates";
}

// Mail links keep only subject and body: an attach field is dropped while the subject beside it
// stays, and of cc, bcc and BODY only the last is left, written as "body".
INSTANTIATE_TEST_SUITE_P(Links, LinkFilterTest,
    testing::Values(LinkCase {"https", "https://example.com/a", true},
        LinkCase {"capitals", "HTTPS://EXAMPLE.COM", true}, LinkCase {"http", "http://example.com", true},
        LinkCase {"mailto", "mailto:someone@example.com", true},
        LinkCase {
            "mailto with subject and body", "mailto:someone@example.com?subject=Hello%20there&body=Line%201", true},
        LinkCase {"mailto with an attachment", "mailto:a@example.com?attach=/home/me/.ssh/id_rsa&subject=Hi", true,
            "mailto:a@example.com?subject=Hi"},
        LinkCase {"mailto with more recipients", "MAILTO:a@example.com?cc=b@example.com&bcc=c@example.com&BODY=x", true,
            "mailto:a@example.com?body=x"},
        LinkCase {"file", "file:///etc/passwd", false},
        LinkCase {"image placeholder link", "tarnwick-load-image:https://example.com/a.png", false},
        LinkCase {"javascript", "javascript:alert(1)", false}, LinkCase {"ftp", "ftp://example.com/x", false},
        LinkCase {"tel", "tel:+123", false}, LinkCase {"no scheme", "relative/path", false},
        LinkCase {"fragment", "#anchor", false}),
    test::CaseName());

} // namespace
} // namespace tarnwick
