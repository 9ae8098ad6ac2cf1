#pragma once

#include "conversation/markdown/FittingHeight.h"
#include "conversation/markdown/MarkdownDocumentBuilder.h"
#include "conversation/markdown/MarkdownServices.h"

#include <QTextBrowser>
#include <QTimer>

#include <vector>

class QToolButton;

namespace tarnwick {

// One assistant answer shown as rendered Markdown at the chat font size: read-only, one selection
// across the whole answer, links opened only through the link filter. Its height always equals the
// rendering's fitting height at its width.
class AssistantMarkdownContentView : public QTextBrowser {
    Q_OBJECT

public:
    explicit AssistantMarkdownContentView(
        const MarkdownServices& services = MarkdownServices::shared(), QWidget* parent = nullptr);

    using QTextBrowser::update;
    // Shows a new text or font size; returns whether the height changed.
    bool update(const QString& rawText, qreal fontSize);
    // Re-measures when the width, the text or the font size moved; true when the height changed.
    bool updateFittingHeightIfNeeded();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    const QString& rawText() const { return m_rawText; }
    const QString& renderedMarkdown() const { return m_renderedMarkdown; }
    qreal fontSize() const { return m_fontSize; }
    const MeasuredValues& lastMeasured() const { return m_lastMeasured; }
    const std::vector<RenderedCodeBlock>& codeBlocks() const { return m_codeBlocks; }
    // Some formula, image or highlighting of the rendering shown is still on its way.
    bool awaitsResources() const;
    // The "Copy" button of each code block, in document order.
    const std::vector<QToolButton*>& copyButtons() const { return m_copyButtons; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    QVariant loadResource(int type, const QUrl& name) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // One run of top-level blocks as laid into the document.
    struct RenderedSegment {
        QString source;
        int start = 0; // document position where its content begins
        std::size_t codeBlocks = 0;
        bool awaitsResources = false; // a formula, image or highlighting was still on its way
        bool showsOpenBlock = false; // its last block was still open: rendered without resources
    };

    // Renders the segments from `first` on again, keeping those before it.
    void renderFrom(std::size_t first, const QStringList& segments);
    // The same, for the text already shown, keeping the reader's selection.
    void rerenderFrom(std::size_t first);
    void rerenderAwaitingResources();
    void syncCopyButtons();
    MarkdownStyle currentStyle() const;
    void openLink(const QUrl& url);
    void placeCopyButtons();
    void paintQuoteBars(QPainter& painter) const;

    ServiceResources m_resources;
    std::vector<RenderedSegment> m_segments;
    QString m_rawText;
    QString m_renderedMarkdown;
    bool m_endsInOpenBlock = false;
    qreal m_fontSize = 0;
    MeasuredValues m_lastMeasured;
    bool m_built = false;
    // The rendering changed without a new text (a formula, image or highlighting arrived).
    bool m_renderingChanged = false;
    std::vector<RenderedCodeBlock> m_codeBlocks;
    std::vector<QToolButton*> m_copyButtons;
    QTimer m_rerender;
    QTimer m_placeButtons;
};

} // namespace tarnwick
