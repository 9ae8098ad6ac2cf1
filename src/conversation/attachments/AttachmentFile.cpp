/*
 * Opens, shows or removes an attachment; without a file or a FileOpening, the first two do
 * nothing.
 */
#include "conversation/attachments/AttachmentFile.h"

#include "support/RunCallback.h"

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
    runCallback(onRemove);
}

} // namespace tarnwick
