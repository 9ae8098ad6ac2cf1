/*
 * Shows an image thumbnail with a "more" button that fades in while the pointer is inside or the
 * menu is open. Two flags, m_isHovered and m_isShowingMenu, decide this: code that changes either
 * calls updateActionVisibility, which fades or jumps to the new opacity, and finishFade hides the
 * button's backdrop once neither flag is set. The setters for the image, file and remove action
 * each refresh the menu's enabled items.
 */
#include "conversation/attachments/ImageAttachmentPreviewView.h"

#include "conversation/attachments/AttachmentActionsMenu.h"
#include "conversation/attachments/ClickableImageView.h"
#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/PaintRoundedChrome.h"
#include "conversation/text/PlainText.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPropertyAnimation>

namespace tarnwick {

namespace {

constexpr int chromeSize = 26;
constexpr int chromeInset = 8;
constexpr ChromeColour restingBorder {SemanticColour::white, 0.35};
constexpr ChromeColour hoveredBorder {SemanticColour::white, 0.58};

// The round backdrop of the more button.
class MoreButtonChromeView final : public QWidget {
public:
    explicit MoreButtonChromeView(QWidget* parent) : QWidget(parent) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A radius of half the side, 13 for 26, makes the square a circle.
        paintRoundedChrome(painter, QRectF(rect()), chromeSize / 2.0,
            ConversationChrome::popoverMaterial.resolved(palette()),
            ChromeColour(SemanticColour::white, 0.3).resolved(palette()), 1);
    }
};

// The attachment's full image from its file; none when there is no file or it does not load.
std::optional<QImage> imageFromFile(const std::optional<QUrl>& fileURL)
{
    // A URL that is not a local file gives no image here, so copying falls back to the thumbnail.
    if (!fileURL || !fileURL->isLocalFile())
        return std::nullopt;
    QImageReader reader(fileURL->toLocalFile());
    // Applies the orientation stored in the file; without it a photo could be pasted lying on its
    // side.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

// The effect belongs to the backdrop, the animation drives the effect and the button sits in the
// backdrop, so these members must be initialised in that order. C++ takes the order from their
// declaration in the class, not from this list.
ImageAttachmentPreviewView::ImageAttachmentPreviewView(std::shared_ptr<FileOpening> files, QWidget* parent)
    : QWidget(parent),
      m_file {std::nullopt, nullptr, std::move(files)},
      m_imageView(new ClickableImageView(this)),
      m_moreButtonChrome(new MoreButtonChromeView(this)),
      m_chromeOpacity(new QGraphicsOpacityEffect(m_moreButtonChrome)),
      m_fade(new QPropertyAnimation(m_chromeOpacity, "opacity", this)),
      m_moreButton(makeMoreActionsButton(SemanticColour::secondaryLabel, chromeSize, m_moreButtonChrome)),
      m_actionsMenu(new AttachmentActionsMenu(true, this))
{
    setObjectName(QStringLiteral("imageAttachmentPreview"));
    setAttribute(Qt::WA_Hover);

    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setCornerRadius(cornerRadius);
    m_imageView->setBorderColour(restingBorder);
    m_imageView->setToolTip(plainToolTip(QStringLiteral("Click to open original")));
    m_imageView->setAccessibleName(QStringLiteral("Image attachment thumbnail"));
    m_imageView->setAccessibleDescription(QStringLiteral(
        "Click to open the original image. Use the more actions button for copy, open, reveal, and remove options."));
    // The guarded pointer becomes null with the preview, so a late call does nothing. Only
    // entering is passed on: moving from the image to the button leaves the image but not the
    // preview, whose own leaveEvent clears the state.
    m_imageView->onHoverChanged = [self = QPointer(this)](bool inside) {
        if (self && inside)
            self->setHovered(true);
    };
    m_imageView->onClick = [self = QPointer(this)] {
        if (self)
            self->m_file.open();
    };

    m_moreButtonChrome->setObjectName(QStringLiteral("moreButtonChrome"));
    m_moreButtonChrome->setFixedSize(chromeSize, chromeSize);
    m_chromeOpacity->setOpacity(0);
    // The effect also covers the backdrop's children, so the button fades together with it.
    m_moreButtonChrome->setGraphicsEffect(m_chromeOpacity);
    // Hidden as well as transparent: at opacity 0 alone, the button would still take clicks in its
    // corner.
    m_moreButtonChrome->hide();
    m_fade->setDuration(fadeDurationMs);
    connect(m_fade, &QPropertyAnimation::finished, this, &ImageAttachmentPreviewView::finishFade);

    m_moreButton->onHoverChanged = [self = QPointer(this)](FirstMouseButton&, bool inside) {
        if (self && inside)
            self->setHovered(true);
    };
    connect(m_moreButton, &QToolButton::clicked, this, &ImageAttachmentPreviewView::showMoreActions);

    connect(m_actionsMenu->copyImageItem(), &QAction::triggered, this, &ImageAttachmentPreviewView::copyImage);
    connect(m_actionsMenu->openItem(), &QAction::triggered, this, [this] { m_file.open(); });
    connect(m_actionsMenu->revealItem(), &QAction::triggered, this, [this] { m_file.showInFolder(); });
    connect(m_actionsMenu->removeItem(), &QAction::triggered, this, [this] { m_file.remove(); });
    // The menu's "after" work: only while this preview exists.
    connect(m_actionsMenu, &QMenu::aboutToHide, this, [this] {
        // Cleared before the update, which then keeps the button if the pointer is still inside
        // and fades it out if not.
        m_isShowingMenu = false;
        updateActionVisibility(true);
    });
    updateMenuState();
}

// As a mere child, the menu would be deleted by the base destructor, after m_file is gone.
// Disconnecting first keeps a menu that closes while being deleted from running the aboutToHide
// handler, which would start a fade on a preview being destroyed.
ImageAttachmentPreviewView::~ImageAttachmentPreviewView()
{
    // The menu may be open; it goes first, while everything it reports to still exists.
    m_actionsMenu->disconnect(this);
    delete m_actionsMenu;
}

void ImageAttachmentPreviewView::setImage(const std::optional<QImage>& image)
{
    m_imageView->setImage(image);
    updateMenuState();
}

void ImageAttachmentPreviewView::setFileURL(const std::optional<QUrl>& fileURL)
{
    m_file.fileURL = fileURL;
    updateMenuState();
}

void ImageAttachmentPreviewView::setOnRemove(std::function<void()> onRemove)
{
    m_file.onRemove = std::move(onRemove);
    updateMenuState();
}

const std::optional<QImage>& ImageAttachmentPreviewView::image() const
{
    return m_imageView->image();
}

qreal ImageAttachmentPreviewView::moreButtonOpacity() const
{
    return m_chromeOpacity->opacity();
}

void ImageAttachmentPreviewView::updateMenuState()
{
    m_actionsMenu->updateState(image().has_value(), m_file.hasFile(), m_file.onRemove != nullptr);
}

void ImageAttachmentPreviewView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void ImageAttachmentPreviewView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Qt reports leaving only when the pointer left the preview and everything inside it.
    setHovered(false);
}

void ImageAttachmentPreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_imageView->setGeometry(rect());
    // The button sits in the bottom trailing corner. In a preview of 200 by 150, x is 200 - 8 - 26
    // = 166 and y is 150 - 8 - 26 = 116; right to left, x is 8.
    const int x = layoutDirection() == Qt::RightToLeft ? chromeInset : width() - chromeInset - chromeSize;
    m_moreButtonChrome->move(x, height() - chromeInset - chromeSize);
}

void ImageAttachmentPreviewView::setHovered(bool hovered)
{
    // One entry can be reported by the preview, the image and the button in turn; only the first
    // may start a fade.
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    updateActionVisibility(true);
}

void ImageAttachmentPreviewView::updateActionVisibility(bool animated)
{
    const bool visible = m_isHovered || m_isShowingMenu;
    m_imageView->setBorderColour(visible ? hoveredBorder : restingBorder);
    if (visible) {
        // Shown before the fade begins, since a hidden widget would fade in unseen, and raised
        // because the image fills the whole preview.
        m_moreButtonChrome->show();
        m_moreButtonChrome->raise();
    }
    // A fade that is superseded reports no end: the new one decides.
    m_fade->stop();
    const qreal target = visible ? shownChromeOpacity : 0;
    // Without an animation no finished signal comes, so the closing step is called directly.
    if (!animated) {
        m_chromeOpacity->setOpacity(target);
        finishFade();
        return;
    }
    // Starts from the opacity reached so far: if the pointer leaves when a fade-in is at 0.4, the
    // fade-out runs from 0.4 to 0 without a jump.
    m_fade->setStartValue(m_chromeOpacity->opacity());
    m_fade->setEndValue(target);
    m_fade->start();
}

void ImageAttachmentPreviewView::finishFade()
{
    // Runs after a fade-in too, so it asks the flags whether the backdrop should go.
    if (!m_isHovered && !m_isShowingMenu)
        m_moreButtonChrome->hide();
}

void ImageAttachmentPreviewView::showMoreActions()
{
    updateMenuState();
    // Set before the menu opens: the popup can take the pointer away from the preview, and without
    // the flag the button would then fade out beneath its own menu. The jump to full opacity has
    // the button fully visible as the menu appears.
    m_isShowingMenu = true;
    updateActionVisibility(false);
    m_actionsMenu->popUpBelow(*m_moreButton);
}

void ImageAttachmentPreviewView::copyImage()
{
    // The thumbnail is required even though the file is preferred: without one, nothing is copied
    // and the clipboard keeps its content.
    if (!image())
        return;
    // The full image when its file still reads; the thumbnail only otherwise.
    const std::optional<QImage> full = imageFromFile(m_file.fileURL);
    QGuiApplication::clipboard()->setImage(full ? *full : *image());
}

} // namespace tarnwick
