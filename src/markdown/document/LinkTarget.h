#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QUrl>

namespace tarnwick {

// What opens for a link that passed the link filter: a mail link keeps its addresses, subject and
// body only (a mail program would otherwise attach files or add recipients the reader never saw);
// any other link as it is.
QUrl openedLinkURL(const QUrl& url);

// Makes `format` link to `href`, with the address that opens as its tooltip. A target of the
// document's own image placeholders is dropped: an answer cannot load images through a link.
void setLinkTarget(QTextCharFormat& format, const QString& href);

} // namespace tarnwick
