/*
 * Decodes in one stateless call, so a sequence cut off at the end counts as an error.
 */
#include "support/UTF8.h"

#include <QStringDecoder>

namespace tarnwick {

std::optional<QString> decodeUTF8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace tarnwick
