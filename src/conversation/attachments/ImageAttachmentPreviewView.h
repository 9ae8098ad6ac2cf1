#pragma once

#include "conversation/attachments/AttachmentFile.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace tarnwick {

class AttachmentActionsMenu;
class ClickableImageView;
class FirstMouseButton;

// An image attachment in the transcript: the thumbnail in a rounded frame that opens the image
// when clicked, with a "more" button that fades in while the pointer is over the preview or its
// menu is open. Its owner gives it a fixed size.
class ImageAttachmentPreviewView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 12;
    static constexpr int fadeDurationMs = 140;
    static constexpr qreal shownChromeOpacity = 0.92;

    explicit ImageAttachmentPreviewView(std::shared_ptr<FileOpening> files, QWidget* parent = nullptr);
    ~ImageAttachmentPreviewView() override;

    // Each setting refreshes the menu's state.
    void setImage(const std::optional<QImage>& image);
    void setFileURL(const std::optional<QUrl>& fileURL);
    void setOnRemove(std::function<void()> onRemove);

    const std::optional<QImage>& image() const;
    ClickableImageView& imageView() const { return *m_imageView; }
    QWidget& moreButtonChrome() const { return *m_moreButtonChrome; }
    FirstMouseButton& moreButton() const { return *m_moreButton; }
    AttachmentActionsMenu& actionsMenu() const { return *m_actionsMenu; }
    bool isHovered() const { return m_isHovered; }
    bool isShowingMenu() const { return m_isShowingMenu; }
    qreal moreButtonOpacity() const;

    void showMoreActions();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMenuState();
    void setHovered(bool hovered);
    void updateActionVisibility(bool animated);
    void finishFade();
    void copyImage();

    AttachmentFile m_file;
    ClickableImageView* m_imageView;
    QWidget* m_moreButtonChrome;
    QGraphicsOpacityEffect* m_chromeOpacity;
    QPropertyAnimation* m_fade;
    FirstMouseButton* m_moreButton;
    AttachmentActionsMenu* m_actionsMenu;
    bool m_isHovered = false;
    bool m_isShowingMenu = false;
};

} // namespace tarnwick
