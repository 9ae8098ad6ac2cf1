#include "conversation/attachments/AttachmentFile.h"

namespace tarnwick {

void AttachmentFile::open() const
{
    if (hasFile())
        files->open(*fileURL);
}

void AttachmentFile::showInFolder() const
{
    if (hasFile())
        files->showInFolder(*fileURL);
}

void AttachmentFile::remove() const
{
    if (const auto handler = onRemove)
        handler();
}

} // namespace tarnwick
