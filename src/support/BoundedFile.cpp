/*
 * Reads files whole up to a byte limit and decodes bytes strictly, giving no text at all on an
 * error.
 */
#include "support/BoundedFile.h"

#include "support/RegularFile.h"

#include <QStringDecoder>

namespace tarnwick {

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    RegularFile file(path);
    if (file.size() > maxBytes)
        return std::nullopt;
    // The read is limited too, since a file can grow after its size was checked.
    return file.readAtMost(maxBytes);
}

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace tarnwick
