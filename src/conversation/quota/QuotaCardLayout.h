#pragma once

#include <QLayout>
#include <QList>

#include <functional>

namespace tarnwick {

// The quota card's row: the icon, the column of texts and the button side by side, or, where the
// button beside them would leave the texts too narrow to show whole (an overlay), the button below
// the texts. Heights follow the width in both arrangements.
class QuotaCardLayout final : public QLayout {
public:
    // Whether the texts show whole at a width of the text column.
    using TextsFit = std::function<bool(int textWidth)>;

    static constexpr int iconSpacing = 10;
    static constexpr int buttonSpacing = 14;
    static constexpr int stackedButtonSpacing = 8;

    // Takes the three items; `texts` must have no parent yet.
    QuotaCardLayout(QWidget& card, QWidget& icon, QLayout& texts, QWidget& button, TextsFit textsFit);
    ~QuotaCardLayout() override;

    // Whether the button sits below the texts when the card is `width` wide.
    bool stacksButton(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Arrangement {
        QRect icon;
        QRect texts;
        QRect button;
        int height = 0;
    };
    Arrangement arrange(int width) const;

    // The icon, the texts and the button.
    QList<QLayoutItem*> m_items;
    TextsFit m_textsFit;
};

} // namespace tarnwick
