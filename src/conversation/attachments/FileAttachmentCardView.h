#pragma once

#include "conversation/attachments/AttachmentFile.h"

#include <QWidget>

namespace tarnwick {

class AttachmentActionsMenu;
class FirstMouseButton;
class SymbolView;
class WrappingLabel;

// A file attachment in the transcript: an accent-coloured card with a document symbol, the file
// name (shortened in the middle), a detail line and an always visible "more" button.
class FileAttachmentCardView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 12;
    static constexpr int minimumCardWidth = 210;

    explicit FileAttachmentCardView(std::shared_ptr<FileOpening> files, QWidget* parent = nullptr);
    ~FileAttachmentCardView() override;

    void configure(const QString& filename, const QString& detail, const std::optional<QUrl>& fileURL,
        std::function<void()> onRemove);

    WrappingLabel& filenameLabel() const { return *m_filenameLabel; }
    WrappingLabel& detailLabel() const { return *m_detailLabel; }
    FirstMouseButton& moreButton() const { return *m_moreButton; }
    AttachmentActionsMenu& actionsMenu() const { return *m_actionsMenu; }

    void showMoreActions();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMenuState();

    AttachmentFile m_file;
    SymbolView* m_iconView;
    WrappingLabel* m_filenameLabel;
    WrappingLabel* m_detailLabel;
    FirstMouseButton* m_moreButton;
    AttachmentActionsMenu* m_actionsMenu;
};

} // namespace tarnwick
