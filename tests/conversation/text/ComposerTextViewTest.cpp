/*
 * Exercises the text composer widget: which pastes go to the attachment handler and which fall
 * back to text, which changes count as edits, and how font, palette, height and placeholder follow
 * their inputs. The paste tests share a fixture whose handler records what it is offered and
 * accepts or refuses by a flag. The other tests build composers of their own, and the
 * parameterised one renders two of them in each theme and compares pixels.
 */
#include "conversation/text/ComposerTextView.h"
#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/ConversationChromeViews.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick {
namespace {

using ::test::Theme;

class ComposerPaste : public testing::Test {
protected:
    void SetUp() override
    {
        // The results add up over pastes, and a refused offer counts too, so a count of 0 means
        // the handler was not asked. With neither files nor an image the answer is false whatever
        // the flag says, which is how text alone falls through.
        m_composer.onPasteAttachments = [this](const QMimeData& data) {
            ++m_offers;
            m_offeredURLs.append(data.urls());
            m_offeredImage = m_offeredImage || data.hasImage();
            return m_takesAttachments && (data.hasUrls() || data.hasImage());
        };
    }

    void paste(QMimeData* data)
    {
        // The clipboard takes ownership of the data, so callers pass a heap object and must not
        // delete it.
        QApplication::clipboard()->setMimeData(data);
        m_composer.paste();
    }

    ComposerTextView m_composer;
    bool m_takesAttachments = true;
    int m_offers = 0;
    QList<QUrl> m_offeredURLs;
    bool m_offeredImage = false;
};

TEST_F(ComposerPaste, FilesGoToTheImportBeforeAnyText)
{
    auto* data = new QMimeData;
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/user/report.pdf"));
    data->setUrls({file, QUrl(QStringLiteral("https://example.com"))});
    data->setText(QStringLiteral("/home/user/report.pdf"));
    paste(data);
    // Two addresses went in and one was offered: the web address is filtered out before the
    // handler is asked. The text stays out because the handler said yes.
    EXPECT_EQ(m_offeredURLs, QList<QUrl> {file});
    EXPECT_EQ(m_composer.toPlainText(), QString());
}

TEST_F(ComposerPaste, AnImageGoesToTheImport)
{
    auto* data = new QMimeData;
    QImage image(5, 5, QImage::Format_ARGB32);
    image.fill(Qt::green);
    data->setImageData(image);
    paste(data);
    EXPECT_TRUE(m_offeredImage);
    EXPECT_EQ(m_composer.toPlainText(), QString());
}

TEST_F(ComposerPaste, TextThatTheImportDoesNotTakeIsPastedAsPlainText)
{
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>bold</b> words"));
    data->setText(QStringLiteral("bold words"));
    paste(data);
    EXPECT_EQ(m_offers, 1);
    EXPECT_EQ(m_composer.toPlainText(), QStringLiteral("bold words"));
    // Bold and plain text have the same characters, so lost formatting shows in the HTML export,
    // not in the plain text.
    EXPECT_FALSE(m_composer.toHtml().contains(QStringLiteral("font-weight:700")));
}

TEST_F(ComposerPaste, FilesTheImportRefusesFallBackToTheirText)
{
    m_takesAttachments = false;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/home/user/a.txt"))});
    data->setText(QStringLiteral("/home/user/a.txt"));
    paste(data);
    EXPECT_EQ(m_offers, 1);
    EXPECT_EQ(m_composer.toPlainText(), QStringLiteral("/home/user/a.txt"));
}

TEST_F(ComposerPaste, AComposerThatIsNotEditableTakesNothing)
{
    m_composer.setReadOnly(true);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/home/user/a.txt"))});
    paste(data);
    EXPECT_EQ(m_offers, 0);
}

TEST(ComposerText, CallsOnTextDidChangeForEditsButNotForProgrammaticText)
{
    ComposerTextView composer;
    QStringList seen;
    composer.onTextDidChange = [&composer, &seen] { seen.append(composer.toPlainText()); };
    composer.setText(QStringLiteral("set by the surface"));
    EXPECT_TRUE(seen.isEmpty());
    composer.moveCursor(QTextCursor::End);
    QTest::keyClicks(&composer, QStringLiteral("!"));
    composer.applyTextAppearance(18);
    EXPECT_EQ(seen, QStringList {QStringLiteral("set by the surface!")}) << "a font change is no edit";
}

TEST(ComposerText, SetTextNeverReadsMarkup)
{
    ComposerTextView composer;
    // QTextEdit's own setText guesses the format and would take this string for rich text, losing
    // the tags.
    composer.setText(QStringLiteral("<b>not bold</b>"));
    EXPECT_EQ(composer.toPlainText(), QStringLiteral("<b>not bold</b>"));
}

TEST(ComposerText, AppliesThePixelSizeAndFollowsTheTheme)
{
    ComposerTextView composer;
    composer.applyTextAppearance(17.6);
    // Fractions are rounded, not cut off: 17.6 becomes 18. The widget and its document each hold a
    // font, and both must change.
    EXPECT_EQ(composer.font().pixelSize(), 18);
    EXPECT_EQ(composer.document()->defaultFont().pixelSize(), 18);
    EXPECT_EQ(composer.palette().color(QPalette::Text), ::test::palette(Theme::light).color(QPalette::WindowText));
    ::test::applyTheme(Theme::dark);
    const QPalette dark = ::test::palette(Theme::dark);
    // The same composer is asked again with no call on it in between, so it has to pick up the
    // theme change by itself.
    EXPECT_EQ(composer.palette().color(QPalette::Text), dark.color(QPalette::WindowText));
    EXPECT_EQ(composer.palette().color(QPalette::PlaceholderText),
        ChromeColour(SemanticColour::placeholderText).resolved(dark));
}

TEST(ComposerText, FittingHeightGrowsWithTheLinesAndIncludesTheInsets)
{
    ComposerTextView composer;
    composer.applyTextAppearance(13);
    const int empty = composer.fittingHeight(300);
    const int line = QFontMetrics(composer.font()).lineSpacing();
    EXPECT_NEAR(empty, line + 2 * ComposerTextView::verticalInset, 2);
    composer.setText(QStringLiteral("one\ntwo\nthree"));
    // The insets count once however many lines there are: three lines add two line spacings to the
    // empty height. The slack allows for rounding in the layout.
    EXPECT_NEAR(composer.fittingHeight(300), 3 * line + 2 * ComposerTextView::verticalInset, 3);
    composer.setText(QString(200, u'w'));
    EXPECT_GT(composer.fittingHeight(100), composer.fittingHeight(300)) << "narrower wraps into more lines";
}

TEST(ComposerText, APlaceholderTooWideEndsAfterItsLastWholeWord)
{
    ComposerTextView composer;
    composer.applyTextAppearance(13);
    const QString placeholder = QStringLiteral("Ask anything \u00b7 Ctrl+Shift+2 to attach screenshot");
    composer.setPlaceholder(placeholder);
    composer.show();
    const QFontMetrics metrics(composer.font());
    const auto shownAt = [&composer](int width) {
        composer.resize(width, 28);
        return composer.displayedPlaceholder();
    };
    // At exactly the text's own width nothing is cut, so the sides take no room of their own; one
    // pixel less drops the whole last word.
    EXPECT_EQ(shownAt(metrics.horizontalAdvance(placeholder)), placeholder);
    const QString words = QStringLiteral("Ask anything \u00b7 Ctrl+Shift+2 to attach\u2026");
    EXPECT_EQ(shownAt(metrics.horizontalAdvance(placeholder) - 1), words);
    EXPECT_EQ(shownAt(metrics.horizontalAdvance(words)), words);
    const QString firstWords = QStringLiteral("Ask anything\u2026");
    EXPECT_EQ(shownAt(metrics.horizontalAdvance(firstWords) + 2), firstWords) << "no separator before the ellipsis";
    const QString cut = shownAt(metrics.horizontalAdvance(QStringLiteral("Ask")));
    // The width of the three letters leaves no room for the ellipsis as well. Since the whole word
    // with its ellipsis has 4 characters, fewer than 4 means at least one letter went.
    EXPECT_TRUE(cut.endsWith(QStringLiteral("\u2026")) && cut.size() < 4) << "a first word too wide is cut anywhere";
}

// The composer as it sits in its chrome: empty with its placeholder, then with text.
class ComposerTextPictures : public testing::TestWithParam<Theme> { };

TEST_P(ComposerTextPictures, PlaceholderShowsOnlyWhileEmpty)
{
    ::test::applyTheme(GetParam());
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(400, 130);
    // The window owns the chrome views and they own the composers, so the raw pointers hold until
    // the window goes at the end of the test.
    auto* chrome = new ConversationComposerChromeView(&window);
    chrome->setGeometry(12, 8, 376, 48);
    auto* composer = new ComposerTextView(chrome);
    composer->applyTextAppearance(13);
    composer->setPlaceholder(QStringLiteral("Ask anything \u00b7 Ctrl+Shift+2 to attach screenshot"));
    composer->setGeometry(12, 10, 352, 28);
    auto* typed = new ConversationComposerChromeView(&window);
    typed->setGeometry(12, 68, 376, 48);
    auto* filled = new ComposerTextView(typed);
    filled->applyTextAppearance(13);
    filled->setPlaceholder(QStringLiteral("hidden while there is text"));
    filled->setText(QStringLiteral("What does this error mean?"));
    filled->setGeometry(12, 10, 352, 28);
    ::test::saveWidgetPicture(window);

    // The placeholder shows in its colour while the composer is empty, and not over text.
    const QPalette palette = ::test::palette(GetParam());
    const auto shows = [](const QImage& image, const QColor& colour) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor shown = image.pixelColor(x, y);
                // A tolerance of 2 in each channel absorbs rounding in the rendering: for 120, a
                // value of 122 matches and 123 does not. One matching pixel is enough.
                if (std::abs(shown.red() - colour.red()) <= 2 && std::abs(shown.green() - colour.green()) <= 2
                    && std::abs(shown.blue() - colour.blue()) <= 2 && std::abs(shown.alpha() - colour.alpha()) <= 2)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(
        shows(::test::renderWidget(*composer), ChromeColour(SemanticColour::placeholderText).resolved(palette)));
    // Searching for the placeholder's colour could hit the soft edges of the typed letters.
    // Drawing again without a placeholder and comparing whole pictures shows that it added no
    // pixel.
    const QImage withPlaceholder = ::test::renderWidget(*filled);
    filled->setPlaceholder(QString());
    EXPECT_EQ(::test::renderWidget(*filled), withPlaceholder);
}

INSTANTIATE_TEST_SUITE_P(Themes, ComposerTextPictures, testing::Values(Theme::light, Theme::dark), test::PrintedName());

} // namespace
} // namespace tarnwick
