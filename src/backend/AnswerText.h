#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace tarnwick {

// The most of an error answer's body that its error text keeps, in bytes of UTF-8.
inline constexpr qsizetype maxAnswerTextBytes = 64 * 1024;
// How much of an error answer's body is worth reading: more than is kept, so that a secret that
// crosses the cut is still seen whole and redacted.
inline constexpr qsizetype answerTextReadBytes = 2 * maxAnswerTextBytes;

// An answer's body as text for an error: its bytes as UTF-8, or the empty string when they are not
// UTF-8, cut to maxAnswerTextBytes at a character boundary. Any of `secrets` (what the request
// carried) is replaced, so that a backend echoing the request cannot carry a token into an error
// text; values too short to be real secrets are left alone, or ordinary words would be mangled.
QString answerText(QByteArrayView body, const QList<QString>& secrets);

} // namespace tarnwick
