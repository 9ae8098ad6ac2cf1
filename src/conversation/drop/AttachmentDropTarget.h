#pragma once

#include <QDragEnterEvent>

#include <functional>

class QMimeData;
class QWidget;

namespace tarnwick {

// Takes dropped or pasted data as attachments; true when it took them. Called synchronously.
using AttachmentHandler = std::function<bool(const QMimeData& data)>;

// A widget that takes dragged files as attachments. Drags reach the nearest ancestor that accepts
// them, so a surface's root and its composer serve every view inside the surface.
class AttachmentDropTarget {
public:
    // Installed by the surface; none refuses every drop.
    AttachmentHandler onDropAttachments;

protected:
    AttachmentDropTarget() = default;
    ~AttachmentDropTarget() = default;
    AttachmentDropTarget(const AttachmentDropTarget&) = delete;
    AttachmentDropTarget& operator=(const AttachmentDropTarget&) = delete;

    // Entering and moving: a copy when the drag passes the shared drop test, else refused.
    static void answerDrag(QDragMoveEvent& event);
    // Dropping: the test again, then the handler's answer for a snapshot of the dragged data.
    void takeDrop(QDropEvent& event) const;
};

// `Widget` taking attachment drops.
template <typename Widget> class AttachmentDropWidget : public Widget, public AttachmentDropTarget {
public:
    explicit AttachmentDropWidget(QWidget* parent = nullptr) : Widget(parent) { this->setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { answerDrag(*event); }
    void dragMoveEvent(QDragMoveEvent* event) override { answerDrag(*event); }
    void dropEvent(QDropEvent* event) override { takeDrop(*event); }
};

} // namespace tarnwick
