#pragma once

#include <QLayout>

#include <memory>
#include <optional>

namespace tarnwick {

// The side of a full-width row that holds its content.
enum class RowAlignment { leading, trailing };

// Holds one item on the leading or trailing side of a full-width row, `sideInset` in from that
// side and at least as far from the other. The item is as wide as it asks to be, but at most
// `maxWidthFraction` of the row's width (without a fraction: the row's width less both insets),
// and as high as it needs at that width.
class AlignedRowLayout final : public QLayout {
    Q_OBJECT

public:
    static constexpr int sideInset = 20;

    AlignedRowLayout(RowAlignment alignment, std::optional<qreal> maxWidthFraction, QWidget* row = nullptr);
    ~AlignedRowLayout() override;

    // The content's width in a row of `rowWidth`.
    int contentWidth(int rowWidth) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int contentHeight(int contentWidth) const;

    RowAlignment m_alignment;
    std::optional<qreal> m_maxWidthFraction;
    std::unique_ptr<QLayoutItem> m_item;
};

} // namespace tarnwick
