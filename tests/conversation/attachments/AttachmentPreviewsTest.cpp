/*
 * Drives the image preview and the file card through their real widgets: mouse events, menu
 * actions and the clipboard. Both are given a RecordingFileOpener, which notes the URLs to open or
 * show so that the tests can read them back. The ImagePreview tests share a fixture with a preview
 * inside a larger window, which leaves room to move the pointer off it. The FileCard tests build
 * their own window. Fades and popups take time, so their outcome is awaited with a time limit,
 * while state that must change at once is checked directly.
 */
#include "RecordingFileOpener.h"

#include "conversation/attachments/AttachmentActionsMenu.h"
#include "conversation/attachments/ClickableImageView.h"
#include "conversation/attachments/FileAttachmentCardView.h"
#include "conversation/attachments/ImageAttachmentPreviewView.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/rows/MessageRows.h"
#include "conversation/text/PlainText.h"
#include "conversation/text/WrappingLabel.h"
#include "support/QtPrinters.h"
#include "support/WidgetPictures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using RecordingFiles = test::RecordingFileOpener;

// One solid colour, so that any single pixel tells which picture ended up somewhere.
QImage picture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Members are destroyed in reverse order: the window goes first and takes the preview, its child,
// with it, while the file opener is still held here.
class ImagePreview : public testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        m_preview = new ImageAttachmentPreviewView(m_files, m_window.get());
        // Covers x from 100 and y from 50, so the point (20, 20) that the tests use for "away"
        // lies in the window but outside the preview.
        m_preview->setGeometry(100, 50, 280, 140);
        m_window->show();
        // Pointer and popup tests need a window that is really on screen. A fatal failure here
        // makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Looked up from the preview on each call, so it must not be used once the preview is deleted.
    AttachmentActionsMenu& menu() const { return m_preview->actionsMenu(); }

    std::shared_ptr<RecordingFiles> m_files = std::make_shared<RecordingFiles>();
    std::unique_ptr<QWidget> m_window;
    // Owned by the window as its Qt child; a test that deletes it earlier has to clear this
    // pointer.
    ImageAttachmentPreviewView* m_preview = nullptr;
};

// Each item depends on one thing given to the preview: an image for copying, a file for opening
// and showing, a handler for removing. All four start disabled.
TEST_F(ImagePreview, MenuItemsFollowWhatThePreviewWasGiven)
{
    QStringList titles;
    for (const QAction* action : menu().actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList {u"Copy Image"_s, u"Open"_s, u"Show in Folder"_s, u"Remove from Conversation"_s}));
    EXPECT_FALSE(menu().copyImageItem()->isEnabled());
    EXPECT_FALSE(menu().openItem()->isEnabled());
    EXPECT_FALSE(menu().revealItem()->isEnabled());
    EXPECT_FALSE(menu().removeItem()->isEnabled());

    m_preview->setImage(picture(QSize(100, 50), Qt::red));
    EXPECT_TRUE(menu().copyImageItem()->isEnabled());
    m_preview->setFileURL(QUrl::fromLocalFile(u"/tmp/shot.png"_s));
    EXPECT_TRUE(menu().openItem()->isEnabled());
    EXPECT_TRUE(menu().revealItem()->isEnabled());
    int removed = 0;
    m_preview->setOnRemove([&removed] { ++removed; });
    EXPECT_TRUE(menu().removeItem()->isEnabled());

    // Triggers the actions directly, without opening the menu, which is enough to see where each
    // one leads.
    menu().openItem()->trigger();
    menu().revealItem()->trigger();
    menu().removeItem()->trigger();
    EXPECT_EQ(m_files->opened, QList<QUrl> {QUrl::fromLocalFile(u"/tmp/shot.png"_s)});
    EXPECT_EQ(m_files->shownInFolder, QList<QUrl> {QUrl::fromLocalFile(u"/tmp/shot.png"_s)});
    EXPECT_EQ(removed, 1);
}

TEST_F(ImagePreview, AClickOnTheThumbnailOpensTheFileOnlyWhenThereIsOne)
{
    // With no file set, the click must leave the opener untouched; the same click after setFileURL
    // is the one that counts.
    QTest::mouseClick(&m_preview->imageView(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(m_files->opened.isEmpty());
    m_preview->setFileURL(QUrl::fromLocalFile(u"/tmp/shot.png"_s));
    QTest::mouseClick(&m_preview->imageView(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(m_files->opened.size(), 1);
    EXPECT_EQ(m_preview->imageView().cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(m_preview->imageView().toolTip(), plainToolTip(u"Click to open original"_s));
    EXPECT_EQ(m_preview->imageView().accessibleName(), u"Image attachment thumbnail"_s);
}

TEST_F(ImagePreview, CopyImageTakesTheFullImageFromTheFileAndTheThumbnailOnlyAsAFallBack)
{
    // The two pictures differ in both size and colour, 1600 by 1000 blue against 160 by 100 green,
    // so the clipboard shows plainly which one was copied.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"full.png"_s);
    ASSERT_TRUE(picture(QSize(1600, 1000), Qt::blue).save(path));
    m_preview->setImage(picture(QSize(160, 100), Qt::green));
    m_preview->setFileURL(QUrl::fromLocalFile(path));
    menu().copyImageItem()->trigger();
    QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(1600, 1000));
    EXPECT_EQ(copied.pixelColor(10, 10), QColor(Qt::blue));

    // The file is gone: the thumbnail is what there is.
    ASSERT_TRUE(QFile::remove(path));
    // The URL is still set, and the first copy had already put the full picture on the clipboard.
    // Getting the thumbnail now shows that the file is read anew for each copy.
    menu().copyImageItem()->trigger();
    copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(160, 100));
    EXPECT_EQ(copied.pixelColor(10, 10), QColor(Qt::green));
}

TEST_F(ImagePreview, TheMoreButtonFadesInOverThePreviewAndOutWhenThePointerLeaves)
{
    EXPECT_TRUE(m_preview->moreButtonChrome().isHidden());
    // Starts outside so that the next move is a real entry into the preview.
    QTest::mouseMove(m_window.get(), QPoint(20, 20));
    QTest::mouseMove(&m_preview->imageView(), QPoint(40, 40));
    ASSERT_TRUE(m_preview->isHovered());
    EXPECT_TRUE(m_preview->moreButtonChrome().isVisible());
    EXPECT_EQ(m_preview->imageView().borderColour(), ChromeColour(SemanticColour::white, 0.58));
    // qWaitFor keeps the event loop running, which the fade needs in order to advance.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_preview->moreButtonOpacity() > 0.91; }, 2000));

    // From the thumbnail onto the button: still over the preview.
    const QPoint onButton = m_preview->moreButton().mapTo(m_window.get(), QPoint(13, 13));
    // The button lies over the thumbnail, so the pointer leaves one widget for another here. Hover
    // must belong to the preview as a whole, or the button would fade just as it is reached.
    QTest::mouseMove(m_window.get(), onButton);
    EXPECT_TRUE(m_preview->isHovered());
    EXPECT_TRUE(m_preview->moreButtonChrome().isVisible());

    // Away from the preview: the button fades out and hides at the end of the fade.
    QTest::mouseMove(m_window.get(), QPoint(20, 20));
    EXPECT_FALSE(m_preview->isHovered());
    // Hover and border change at once, but the button stays visible until its fade ends; only then
    // is it hidden, with an opacity of exactly 0.
    EXPECT_TRUE(m_preview->moreButtonChrome().isVisible());
    EXPECT_EQ(m_preview->imageView().borderColour(), ChromeColour(SemanticColour::white, 0.35));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_preview->moreButtonChrome().isHidden(); }, 2000));
    EXPECT_EQ(m_preview->moreButtonOpacity(), 0);
}

TEST_F(ImagePreview, OpeningTheMenuShowsTheButtonAtOnceAndClosingItFadesItOut)
{
    m_preview->showMoreActions();
    EXPECT_TRUE(m_preview->isShowingMenu());
    EXPECT_TRUE(m_preview->moreButtonChrome().isVisible());
    // Read straight after the call, with no event loop in between, so a fade-in would fail here.
    // The menu itself may appear later and is waited for.
    EXPECT_DOUBLE_EQ(m_preview->moreButtonOpacity(), ImageAttachmentPreviewView::shownChromeOpacity);
    ASSERT_TRUE(QTest::qWaitFor([this] { return menu().isVisible(); }));
    menu().close();
    EXPECT_FALSE(m_preview->isShowingMenu());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_preview->moreButtonChrome().isHidden(); }, 2000));
}

TEST_F(ImagePreview, DeletingThePreviewWhileItsMenuIsOpen)
{
    m_preview->showMoreActions();
    ASSERT_TRUE(QTest::qWaitFor([this] { return menu().isVisible(); }));
    // A QPointer turns null when its object is destroyed, which shows that the open menu goes
    // together with the preview.
    const QPointer<AttachmentActionsMenu> open = &menu();
    delete m_preview;
    // Deleting a child widget also takes it off its parent's list, so the window won't delete it a
    // second time at teardown.
    m_preview = nullptr;
    EXPECT_TRUE(open.isNull());
    // Runs whatever the open menu left queued, so that a late call into the deleted preview would
    // surface in this test.
    QCoreApplication::processEvents();
}

TEST_F(ImagePreview, PictureWithTheMoreButtonShown)
{
    m_preview->setImage(picture(QSize(560, 280), QColor(0x3a, 0x6e, 0xc8)));
    for (const ::test::Theme theme : {::test::Theme::light, ::test::Theme::dark}) {
        ::test::applyTheme(theme);
        m_window->setAutoFillBackground(true);
        // In the second pass the pointer still rests on the thumbnail from the first, so it has to
        // leave before it can enter again.
        QTest::mouseMove(m_window.get(), QPoint(20, 20));
        QTest::mouseMove(&m_preview->imageView(), QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_preview->moreButtonOpacity() > 0.91; }, 2000));
        EXPECT_FALSE(
            ::test::saveWidgetPicture(*m_window, theme == ::test::Theme::light ? u"light"_s : u"dark"_s).isEmpty());
    }
}

TEST(FileCard, ShowsTheNameShortenedInTheMiddleAndItsMenu)
{
    auto files = std::make_shared<RecordingFiles>();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Created without a parent; addWidget hands it to the window, which deletes it at the end of
    // the test.
    auto* card = new FileAttachmentCardView(files);
    layout->addWidget(card);
    window.resize(260, 80);
    window.show();
    int removed = 0;
    // No file and a remove handler: the opposite of the second configure call below, so between
    // them each item is seen both enabled and disabled.
    card->configure(u"A very long file name that goes on and on, final.pdf"_s, u"PDF \u00b7 12 KB"_s, std::nullopt,
        [&removed] { ++removed; });
    // Applies the layout now instead of at the next event, because the shortened text depends on
    // the width that the label has been given.
    window.layout()->activate();
    const QString shown = card->filenameLabel().displayedText();
    EXPECT_TRUE(shown.startsWith(u"A very"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u"final.pdf"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u'\u2026'));
    // Only the displayed text is shortened; the accessible name keeps the full file name.
    EXPECT_EQ(card->accessibleName(), u"File attachment A very long file name that goes on and on, final.pdf"_s);
    EXPECT_GE(card->minimumSizeHint().width(), 0);
    EXPECT_GE(card->minimumWidth(), FileAttachmentCardView::minimumCardWidth);

    QStringList titles;
    for (const QAction* action : card->actionsMenu().actions())
        titles.append(action->text());
    // Unlike the image preview's menu, this one has no item for copying an image.
    EXPECT_EQ(titles, (QStringList {u"Open"_s, u"Show in Folder"_s, u"Remove from Conversation"_s}));
    EXPECT_FALSE(card->actionsMenu().openItem()->isEnabled());
    EXPECT_FALSE(card->actionsMenu().revealItem()->isEnabled());
    card->actionsMenu().removeItem()->trigger();
    EXPECT_EQ(removed, 1);

    // Configuring again replaces the earlier state: the empty handler must disable removal, not
    // leave the previous one in place.
    card->configure(u"notes.txt"_s, u"TXT \u00b7 5 bytes"_s, QUrl::fromLocalFile(u"/tmp/notes.txt"_s), {});
    EXPECT_TRUE(card->actionsMenu().openItem()->isEnabled());
    EXPECT_FALSE(card->actionsMenu().removeItem()->isEnabled());
    card->actionsMenu().openItem()->trigger();
    EXPECT_EQ(files->opened, QList<QUrl> {QUrl::fromLocalFile(u"/tmp/notes.txt"_s)});
    EXPECT_TRUE(card->moreButton().isVisible());
}

TEST(FileCard, TheMenuOpensBelowItsButton)
{
    QWidget window;
    auto* card = new FileAttachmentCardView(std::make_shared<RecordingFiles>(), &window);
    card->configure(u"notes.txt"_s, u"TXT"_s, std::nullopt, {});
    // The window has no layout here, so the card is placed by hand.
    card->setGeometry(10, 10, 240, 50);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    card->showMoreActions();
    ASSERT_TRUE(QTest::qWaitFor([card] { return card->actionsMenu().isVisible(); }));
    // A popup's position is in screen coordinates, so the button's corner is mapped to them. The
    // menu starts two pixels below the button: a button 26 pixels high would put it at y = 28,
    // measured from the button's top.
    const QPoint below = card->moreButton().mapToGlobal(QPoint(0, card->moreButton().height() + 2));
    EXPECT_EQ(card->actionsMenu().pos(), below);
    // Opening the menu must not highlight an item in advance.
    EXPECT_EQ(card->actionsMenu().activeAction(), nullptr);
    card->actionsMenu().close();
}

} // namespace
} // namespace tarnwick
