#include "model/StoredSettings.h"

#include "model/TrimmedNonEmpty.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tarnwick {
namespace SettingsCodecs {
namespace {

std::optional<QString> decodeText(const QString& stored)
{
    return stored;
}

QString encodeText(const QString& value)
{
    return value;
}

std::optional<bool> decodeOnOff(const QString& stored)
{
    if (stored == u"true")
        return true;
    if (stored == u"false")
        return false;
    return std::nullopt;
}

QString encodeOnOff(const bool& value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Qt 6.4's QUrl::fromLocalFile reads a leading "//" as the start of a host name, so "//" and
// "///tmp/x" became "file://" with an empty local path, which the next save wrote as an empty
// value. A relative path or "~" names no fixed place, and bytes that were not UTF-8 arrive from
// QSettings as U+FFFD, naming another folder than the one meant.
std::optional<QUrl> decodeFolder(const QString& stored)
{
    const std::optional<QString> path = trimmedNonEmpty(stored);
    if (!path || !QDir::isAbsolutePath(*path) || path->contains(QChar::ReplacementCharacter))
        return std::nullopt;
    QUrl folder = QUrl::fromLocalFile(*path);
    if (folder.toLocalFile() != *path)
        return std::nullopt;
    return folder;
}

QString encodeFolder(const QUrl& value)
{
    return value.toLocalFile();
}

// Out of range (or NaN) is the default, not the nearest bound.
std::optional<double> decodeChatFontSize(const QString& stored)
{
    bool ok = false;
    const double size = stored.toDouble(&ok);
    if (!ok || !(size >= TarnwickSettings::minimumChatFontSize && size <= TarnwickSettings::maximumChatFontSize))
        return std::nullopt;
    return size;
}

QString encodeChatFontSize(const double& value)
{
    const double size = std::isnan(value)
        ? TarnwickSettings::defaultChatFontSize
        : std::clamp(value, TarnwickSettings::minimumChatFontSize, TarnwickSettings::maximumChatFontSize);
    return QString::number(size, 'g', QLocale::FloatingPointShortest);
}

} // namespace

const SettingsCodec<QString> text {&decodeText, &encodeText};
const SettingsCodec<bool> onOff {&decodeOnOff, &encodeOnOff};
const SettingsCodec<QUrl> folder {&decodeFolder, &encodeFolder};
const SettingsCodec<double> chatFontSize {&decodeChatFontSize, &encodeChatFontSize};

} // namespace SettingsCodecs

const QList<StoredSetting>& storedSettings()
{
    static const QList<StoredSetting> settings {
        storedSetting(QStringLiteral("assistantStyle"), &TarnwickSettings::assistantStyle,
            SettingsCodecs::rawValue<AssistantStyle>()),
        storedSetting(
            QStringLiteral("defaultModel"), &TarnwickSettings::defaultModel, SettingsCodecs::rawValue<TarnwickModel>()),
        storedSetting(
            QStringLiteral("customInstructions"), &TarnwickSettings::customInstructions, SettingsCodecs::text),
        storedSetting(QStringLiteral("responseFormatPreference"), &TarnwickSettings::responseFormatPreference,
            SettingsCodecs::rawValue<ResponseFormatPreference>()),
        storedSetting(QStringLiteral("responseVerbosity"), &TarnwickSettings::responseVerbosity,
            SettingsCodecs::rawValue<ResponseVerbosity>()),
        storedSetting(QStringLiteral("reasoningEffort"), &TarnwickSettings::reasoningEffort,
            SettingsCodecs::rawValue<ReasoningEffort>()),
        storedSetting(
            QStringLiteral("screenshotDirectory"), &TarnwickSettings::screenshotDirectory, SettingsCodecs::folder),
        storedSetting(QStringLiteral("chatFontSize"), &TarnwickSettings::chatFontSize, SettingsCodecs::chatFontSize),
    };
    return settings;
}

} // namespace tarnwick
