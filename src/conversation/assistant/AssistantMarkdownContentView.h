#pragma once

#include "conversation/assistant/CodeCopyButtons.h"
#include "conversation/assistant/FittingHeight.h"
#include "markdown/document/ShownText.h"
#include "markdown/rendering/MarkdownRenderer.h"
#include "markdown/rendering/MarkdownServices.h"

#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <vector>

namespace tarnwick {

// One assistant answer shown as rendered Markdown at the chat font size: read-only, one selection
// across the whole answer, links opened only through the link filter. Its height always equals the
// rendering's fitting height at its width.
class AssistantMarkdownContentView : public QTextBrowser {
    Q_OBJECT

public:
    explicit AssistantMarkdownContentView(
        const MarkdownServices& services = MarkdownServices::shared(anyOnScreen), QWidget* parent = nullptr);

    // Whether a window on screen shows answers, which may soon need the script engines again.
    static bool anyOnScreen();

    using QTextBrowser::update;
    // Shows a new text or font size; returns whether the height changed.
    bool update(const QString& rawText, qreal fontSize);
    // Whether the text shown is the whole answer (false until told): a code or math block left
    // open at its end is highlighted or typeset only then, never while the answer still streams.
    void setAnswerComplete(bool complete);
    bool isAnswerComplete() const { return m_renderer.isComplete(); }
    // Re-measures when the width, the text or the font size moved; true when the height changed.
    bool updateFittingHeightIfNeeded();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    const QString& rawText() const { return m_rawText; }
    QString renderedMarkdown() const { return m_renderer.renderedMarkdown(); }
    qreal fontSize() const { return m_fontSize; }
    const MeasuredValues& lastMeasured() const { return m_lastMeasured; }
    const std::vector<RenderedCodeBlock>& codeBlocks() const { return m_renderer.codeBlocks(); }
    // Some formula, image or highlighting of the rendering shown is still on its way.
    bool awaitsResources() const { return m_renderer.awaitsResources(); }
    // Part of the text is still to be laid in, a turn at a time.
    bool rendersMore() const { return m_renderer.hasMoreToRender(); }
    // The "Copy" button of each code block, in document order.
    const std::vector<QToolButton*>& copyButtons() const { return m_copyButtons.buttons(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QVariant loadResource(int type, const QUrl& name) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // Takes `rawText` as the text shown; true when it changed.
    bool keepText(const QString& rawText);
    // Renders again what `render` renders, keeping the reader's selection.
    void renderKeepingSelection(const std::function<RenderingChange()>& render);
    void renderMore();
    // What `render` changed, once what the layout reported meanwhile is repainted.
    RenderingChange rendered(const std::function<RenderingChange()>& render);
    void afterRendering(const RenderingChange& change);
    void updateAccessibleName();
    // The width the answer is laid in at: none before the view has one.
    static qreal styleWidth(int width);
    MarkdownStyle currentStyle() const;
    void openLink(const QUrl& url);
    void repaintLaidOut(QRectF area);
    // Repaints `area`, but nothing above where the document changed.
    void repaintFrom(QRectF area, std::optional<int> changedFrom);

    ServiceResources m_resources;
    MarkdownRenderer m_renderer;
    QString m_rawText;
    qreal m_fontSize = 0;
    MeasuredValues m_lastMeasured;
    bool m_built = false;
    // The rendering changed since the last measurement (a new text, or a formula, image or
    // highlighting arrived).
    bool m_renderingChanged = false;
    struct AccessibleNameState {
        std::size_t segments = 0;
        bool laysInMore = false;
        bool complete = false;
        qreal fontSize = 0;
        friend bool operator==(const AccessibleNameState&, const AccessibleNameState&) = default;
    };
    AccessibleNameState m_accessibleNameState;
    ShownDocumentText m_shownText;
    CodeCopyButtons m_copyButtons;
    // Where the last rendering began to change the document: nothing above it is painted again.
    std::optional<int> m_changedFrom;
    // What the layout reported while a rendering was under way.
    bool m_holdsRepaints = false;
    QRectF m_heldRepaint;
    QTimer m_rerender;
    QTimer m_colourAdvanced;
    QTimer m_renderMore;
};

} // namespace tarnwick
