#pragma once

#include "model/ConversationAttachment.h"

#include <QSize>
#include <QString>

#include <optional>

// The values the message rows show that are computed from the conversation.
namespace tarnwick::RowValues {

// The size of an image attachment's preview: the thumbnail scaled to fit 280 x 180, never enlarged,
// at least 72 x 54; 120 x 80 without a thumbnail.
QSize imagePreviewSize(const std::optional<QSizeF>& thumbnailSize);

// The last dot-separated part of the file name, upper-cased; without one (no dot, a name that only
// starts with a dot, or a dot at the end) the MIME type as it is.
QString attachmentDisplayType(const ConversationAttachment& attachment);

// A byte count as the desktop's file size texts read: "Zero KB", "1 byte", "999 bytes", "12 KB",
// "1.2 MB", "3.45 GB" (powers of 1,000).
QString byteCountText(qint64 byteCount);

// The type word, a middle dot and the byte count: "PDF · 12 KB".
QString attachmentDetail(const ConversationAttachment& attachment);

// The longest error text a row shows in characters: a proxy's HTML page must not make a giant row.
inline constexpr qsizetype maximumErrorCharacters = 2000;
// The most lines the error row shows.
inline constexpr int maximumErrorLines = 40;
// The text cut after maximumErrorCharacters (never inside a surrogate pair) and ended with "...".
QString cappedErrorText(const QString& text);

} // namespace tarnwick::RowValues
