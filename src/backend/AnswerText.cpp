#include "backend/AnswerText.h"

#include "support/UTF8.h"

namespace tarnwick {

namespace {

// The longest start of `bytes` of at most `maxBytes` that does not end inside a UTF-8 sequence.
QByteArrayView utf8Prefix(QByteArrayView bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.first(end);
}

} // namespace

QString answerText(QByteArrayView body, const QList<QString>& secrets)
{
    constexpr qsizetype shortestSecret = 8;
    QString text = decodeUTF8(utf8Prefix(body, answerTextReadBytes)).value_or(QString());
    for (const QString& secret : secrets) {
        if (secret.size() >= shortestSecret)
            text.replace(secret, QStringLiteral("[redacted]"));
    }
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxAnswerTextBytes)
        return text;
    return QString::fromUtf8(utf8Prefix(utf8, maxAnswerTextBytes));
}

} // namespace tarnwick
