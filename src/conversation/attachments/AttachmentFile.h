#pragma once

#include "platform/desktop/FileOpening.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// What an attachment row acts on: the attachment's local file, if any, the way files are opened
// and shown, and the action that removes the attachment from its conversation.
struct AttachmentFile {
    std::optional<QUrl> fileURL;
    std::function<void()> onRemove;
    std::shared_ptr<FileOpening> files;

    bool hasFile() const { return fileURL.has_value() && files != nullptr; }
    void open() const;
    void showInFolder() const;
    // The remove action may end the row that calls it: nothing of the caller is touched after.
    void remove() const;
};

} // namespace tarnwick
