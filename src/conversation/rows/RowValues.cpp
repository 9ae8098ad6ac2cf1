/*
 * Pure functions that turn an attachment or an error message into the sizes and strings a row
 * displays. They share no state and can be called in any order; attachmentDetail builds on two of
 * the others, joining the type word and the byte count. Missing or odd input, such as no thumbnail
 * or a count below zero, gets a fixed fallback instead of an error.
 */
#include "conversation/rows/RowValues.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::RowValues {

namespace {

// A number with up to `decimals` digits after the point, trailing zeros dropped.
QString trimmedNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Only a text with a point may lose zeros: "120" without decimals would otherwise shrink to
    // "12".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace

QSize imagePreviewSize(const std::optional<QSizeF>& thumbnailSize)
{
    const QSizeF source = thumbnailSize.value_or(QSizeF(120, 80));
    // 1000 x 100 gives min(0.28, 1.8, 1) = 0.28, so 280 x 28; the minimum below then raises the
    // height to 54 and the proportions are given up.
    const qreal scale = std::min(
        {280 / std::max<qreal>(1, source.width()), 180 / std::max<qreal>(1, source.height()), static_cast<qreal>(1)});
    return {static_cast<int>(std::lround(std::max<qreal>(72, source.width() * scale))),
        static_cast<int>(std::lround(std::max<qreal>(54, source.height() * scale)))};
}

QString attachmentDisplayType(const ConversationAttachment& attachment)
{
    const QString name = attachment.filename.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers -1 for no dot as well as 0 for a leading one; "a.tar.gz" yields "GZ".
    if (dot <= 0 || dot == name.size() - 1)
        return attachment.mimeType;
    return name.mid(dot + 1).toUpper();
}

QString byteCountText(qint64 byteCount)
{
    if (byteCount <= 0)
        return QStringLiteral("Zero KB");
    if (byteCount == 1)
        return QStringLiteral("1 byte");
    if (byteCount < 1000)
        return QStringLiteral("%1 bytes").arg(byteCount);
    struct Unit {
        const char16_t* name;
        double size;
        int decimals;
    };
    static constexpr Unit units[]
        = {{u"KB", 1e3, 0}, {u"MB", 1e6, 1}, {u"GB", 1e9, 2}, {u"TB", 1e12, 2}, {u"PB", 1e15, 2}};
    const auto count = static_cast<double>(byteCount);
    for (std::size_t index = 0; index < std::size(units); ++index) {
        const Unit& unit = units[index];
        const double power = std::pow(10.0, unit.decimals);
        // Rounded before the unit is chosen, so the comparison sees the number that will be shown:
        // 1,250,000 bytes are 1.25 MB and read "1.3 MB".
        const double rounded = std::round(count / unit.size * power) / power;
        // 999,500 bytes round to 1,000 KB: that is 1 MB.
        if (rounded < 1000 || index + 1 == std::size(units))
            return trimmedNumber(rounded, unit.decimals) + u' ' + QString::fromUtf16(unit.name);
    }
    return {};
}

QString attachmentDetail(const ConversationAttachment& attachment)
{
    return QStringLiteral("%1 \u00b7 %2").arg(attachmentDisplayType(attachment), byteCountText(attachment.byteCount));
}

QString cappedErrorText(const QString& text)
{
    if (text.size() <= maximumErrorCharacters)
        return text;
    qsizetype cut = maximumErrorCharacters;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("...");
}

} // namespace tarnwick::RowValues
