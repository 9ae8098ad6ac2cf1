#pragma once

#include <QTextEdit>

#include <optional>

namespace tarnwick {

// The text of a message in the transcript: plain text, read-only but selectable with the mouse,
// transparent and without insets. It is as wide as its text (its natural width) and as high as
// the text needs at its width, measured from a copy of its document and measured again only when
// the width moves by more than 0.5 pixels or the text or font change. Ctrl+C and Ctrl+A work in
// it; cut, paste, undo and redo pass it by.
class MessageTextView final : public QTextEdit {
    Q_OBJECT

public:
    explicit MessageTextView(QWidget* parent = nullptr);

    // Shows `text` as plain text, never as markup.
    void setText(const QString& text);

    // The width of the widest line without wrapping, rounded up, at least 1.
    int naturalWidth() const;
    // The height of the text at `width`, rounded up; the last measurement while `width` stays
    // within 0.5 of the width it was made at.
    int fittingHeight(qreal width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Measurement {
        qreal width = 0;
        int height = 0;
    };

    void invalidateMeasurements();

    mutable std::optional<int> m_naturalWidth;
    mutable std::optional<Measurement> m_measurement;
};

} // namespace tarnwick
