#include "model/TarnwickSettingsStore.h"

#include "model/ModelLog.h"
#include "model/TrimmedNonEmpty.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick {
namespace {

const QString captureHotKeyCodeKey = QStringLiteral("captureHotKeyCode");
const QString captureHotKeyModifiersKey = QStringLiteral("captureHotKeyModifiers");
const QString overlayHotKeyCodeKey = QStringLiteral("overlayHotKeyCode");
const QString overlayHotKeyModifiersKey = QStringLiteral("overlayHotKeyModifiers");
const QString assistantStyleKey = QStringLiteral("assistantStyle");
const QString defaultModelKey = QStringLiteral("defaultModel");
const QString customInstructionsKey = QStringLiteral("customInstructions");
const QString responseFormatPreferenceKey = QStringLiteral("responseFormatPreference");
const QString responseVerbosityKey = QStringLiteral("responseVerbosity");
const QString reasoningEffortKey = QStringLiteral("reasoningEffort");
const QString screenshotDirectoryKey = QStringLiteral("screenshotDirectory");
const QString chatFontSizeKey = QStringLiteral("chatFontSize");

// QSettings would block on a FIFO and read a huge file whole.
bool isUsableSettingsFile(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() || (info.isFile() && info.size() <= TarnwickSettingsStore::maximumFileSize);
}

// The store writes every value as text. Anything QSettings parsed into another type (a list
// because of commas, a byte array, an @Variant) is the wrong type.
std::optional<QString> storedString(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> storedInteger(const QSettings& settings, const QString& key)
{
    const std::optional<QString> text = storedString(settings, key);
    bool ok = false;
    const qint64 number = text ? text->toLongLong(&ok) : 0;
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<double> storedDouble(const QSettings& settings, const QString& key)
{
    const std::optional<QString> text = storedString(settings, key);
    bool ok = false;
    const double number = text ? text->toDouble(&ok) : 0;
    return ok ? std::optional(number) : std::nullopt;
}

template <RawValueEnum E> E storedEnum(const QSettings& settings, const QString& key, E fallback)
{
    const std::optional<QString> text = storedString(settings, key);
    return text ? fromRawValue<E>(*text).value_or(fallback) : fallback;
}

// A hot key whose two keys are not both present counts as absent.
std::optional<TarnwickHotKey> persistedHotKey(
    const QSettings& settings, const QString& codeKey, const QString& modifiersKey)
{
    if (!settings.contains(codeKey) || !settings.contains(modifiersKey))
        return std::nullopt;
    const std::optional<qint64> code = storedInteger(settings, codeKey);
    const std::optional<qint64> modifiers = storedInteger(settings, modifiersKey);
    constexpr qint64 maximum = std::numeric_limits<quint32>::max();
    if (!code || !modifiers || *code < 0 || *modifiers < 1 || *code > maximum || *modifiers > maximum)
        return std::nullopt;
    const TarnwickHotKey hotKey {static_cast<quint32>(*code), static_cast<quint32>(*modifiers)};
    if (!hotKey.isRecordableShortcut())
        return std::nullopt;
    return hotKey;
}

// The stored folder when it names a usable local folder: an absolute path that a file URL carries
// unchanged. Qt 6.4's QUrl::fromLocalFile reads a leading "//" as the start of a host name, so "//"
// and "///tmp/x" became "file://" with an empty local path, which the next save wrote as an empty
// value. A relative path or "~" names no fixed place, and bytes that were not UTF-8 arrive from
// QSettings as U+FFFD, naming another folder than the one meant.
std::optional<QUrl> storedFolder(const QSettings& settings)
{
    const std::optional<QString> path
        = trimmedNonEmpty(storedString(settings, screenshotDirectoryKey).value_or(QString()));
    if (!path || !QDir::isAbsolutePath(*path) || path->contains(QChar::ReplacementCharacter))
        return std::nullopt;
    QUrl folder = QUrl::fromLocalFile(*path);
    if (folder.toLocalFile() != *path)
        return std::nullopt;
    return folder;
}

double clampedFontSize(double size)
{
    if (std::isnan(size))
        return TarnwickSettings::defaultChatFontSize;
    return std::clamp(size, TarnwickSettings::minimumChatFontSize, TarnwickSettings::maximumChatFontSize);
}

void writeHotKey(QSettings& settings, const QString& codeKey, const QString& modifiersKey, TarnwickHotKey hotKey,
    TarnwickHotKey fallback)
{
    const TarnwickHotKey stored = hotKey.isRecordableShortcut() ? hotKey : fallback;
    settings.setValue(codeKey, QString::number(stored.keyCode));
    settings.setValue(modifiersKey, QString::number(stored.modifierFlags));
}

} // namespace

TarnwickSettingsStore::TarnwickSettingsStore(
    QString settingsFilePath, DesktopDirectoryProvider desktopDirectoryProvider, QObject* parent)
    : QObject(parent),
      m_settingsFilePath(std::move(settingsFilePath)),
      m_desktopDirectoryProvider(std::move(desktopDirectoryProvider))
{
}

TarnwickSettingsStore& TarnwickSettingsStore::shared()
{
    static TarnwickSettingsStore* const store = new TarnwickSettingsStore(defaultSettingsFilePath());
    return *store;
}

QString TarnwickSettingsStore::defaultSettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tarnwick/Tarnwick.conf");
}

TarnwickSettings TarnwickSettingsStore::load() const
{
    const std::lock_guard lock(m_readingMutex);
    if (!m_reading)
        m_reading = read();
    return *m_reading;
}

void TarnwickSettingsStore::forgetReading()
{
    const std::lock_guard lock(m_readingMutex);
    m_reading.reset();
}

TarnwickSettings TarnwickSettingsStore::read() const
{
    TarnwickSettings loaded;
    if (!isUsableSettingsFile(m_settingsFilePath)) {
        qCWarning(modelLog) << "Using the default settings:" << m_settingsFilePath
                            << "is not a readable settings file.";
        loaded.screenshotDirectory = m_desktopDirectoryProvider();
        return loaded;
    }
    const QSettings settings(m_settingsFilePath, QSettings::IniFormat);
    loaded.captureHotKey = persistedHotKey(settings, captureHotKeyCodeKey, captureHotKeyModifiersKey)
                               .value_or(TarnwickHotKey::defaultCapture());
    loaded.overlayHotKey = persistedHotKey(settings, overlayHotKeyCodeKey, overlayHotKeyModifiersKey)
                               .value_or(TarnwickHotKey::defaultOverlay());
    loaded.assistantStyle = storedEnum(settings, assistantStyleKey, AssistantStyle::standard);
    loaded.defaultModel = storedEnum(settings, defaultModelKey, TarnwickModel::gpt54Mini);
    loaded.responseFormatPreference
        = storedEnum(settings, responseFormatPreferenceKey, ResponseFormatPreference::automatic);
    loaded.responseVerbosity = storedEnum(settings, responseVerbosityKey, ResponseVerbosity::medium);
    loaded.reasoningEffort = storedEnum(settings, reasoningEffortKey, ReasoningEffort::medium);
    const std::optional<QUrl> folder = storedFolder(settings);
    loaded.screenshotDirectory = folder ? *folder : m_desktopDirectoryProvider();
    loaded.customInstructions = storedString(settings, customInstructionsKey).value_or(QString());
    // Out of range (or NaN) is the default, not the nearest bound.
    const double fontSize = storedDouble(settings, chatFontSizeKey).value_or(TarnwickSettings::defaultChatFontSize);
    const bool inRange
        = fontSize >= TarnwickSettings::minimumChatFontSize && fontSize <= TarnwickSettings::maximumChatFontSize;
    loaded.chatFontSize = inRange ? fontSize : TarnwickSettings::defaultChatFontSize;
    return loaded;
}

void TarnwickSettingsStore::save(const TarnwickSettings& settings)
{
    if (!isUsableSettingsFile(m_settingsFilePath)) {
        qCWarning(modelLog) << "Settings not saved:" << m_settingsFilePath << "is not a usable settings file.";
        return;
    }
    QSettings stored(m_settingsFilePath, QSettings::IniFormat);
    writeHotKey(stored, captureHotKeyCodeKey, captureHotKeyModifiersKey, settings.captureHotKey,
        TarnwickHotKey::defaultCapture());
    writeHotKey(stored, overlayHotKeyCodeKey, overlayHotKeyModifiersKey, settings.overlayHotKey,
        TarnwickHotKey::defaultOverlay());
    stored.setValue(assistantStyleKey, rawValue(settings.assistantStyle));
    stored.setValue(defaultModelKey, rawValue(settings.defaultModel));
    stored.setValue(customInstructionsKey, settings.customInstructions);
    stored.setValue(responseFormatPreferenceKey, rawValue(settings.responseFormatPreference));
    stored.setValue(responseVerbosityKey, rawValue(settings.responseVerbosity));
    stored.setValue(reasoningEffortKey, rawValue(settings.reasoningEffort));
    stored.setValue(screenshotDirectoryKey, settings.screenshotDirectory.toLocalFile());
    stored.setValue(
        chatFontSizeKey, QString::number(clampedFontSize(settings.chatFontSize), 'g', QLocale::FloatingPointShortest));
    stored.sync();
    forgetReading();
    if (stored.status() != QSettings::NoError)
        qCWarning(modelLog) << "Settings not saved: cannot write" << m_settingsFilePath;
}

void TarnwickSettingsStore::notifyDidChange()
{
    forgetReading();
    Q_EMIT didChange();
}

} // namespace tarnwick
