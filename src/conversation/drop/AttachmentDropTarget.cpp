/*
 * Answers drag events with the shared drop test and hands a passing drop to the installed handler,
 * whose result decides whether the drop is accepted.
 */
#include "conversation/drop/AttachmentDropTarget.h"

#include "conversation/drop/AttachmentDragDrop.h"

#include <QDropEvent>
#include <QMimeData>

namespace tarnwick {

void AttachmentDropTarget::answerDrag(QDragMoveEvent& event)
{
    if (event.mimeData() && AttachmentDragDrop::acceptsDrag(event.possibleActions(), *event.mimeData())) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.ignore();
    }
}

void AttachmentDropTarget::takeDrop(QDropEvent& event) const
{
    // Refused up front, so each early return and a handler that answers false leave the drop
    // ignored.
    event.ignore();
    if (!event.mimeData() || !AttachmentDragDrop::acceptsDrag(event.possibleActions(), *event.mimeData())
        || !onDropAttachments)
        return;
    const std::unique_ptr<QMimeData> data = AttachmentDragDrop::snapshot(*event.mimeData());
    // The handler may end the surface: nothing of this target is touched after it.
    const AttachmentHandler handler = onDropAttachments;
    if (handler(*data)) {
        // Set before accepting, so a source that proposed a move is told copy and keeps its files.
        event.setDropAction(Qt::CopyAction);
        event.accept();
    }
}

} // namespace tarnwick
