/*
 * Loads the preferences from an INI file and saves them there, with every value held as text. load
 * keeps the result of read until save or notifyDidChange drops it, and a mutex guards that kept
 * copy. Reading starts from the defaults and replaces only what converts, so one bad entry costs
 * one preference. The shortcuts are handled here, the other preferences through storedSettings.
 * Saving does not emit didChange; notifyDidChange does.
 */
#include "model/TarnwickSettingsStore.h"

#include "model/ModelLog.h"
#include "model/StoredSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <limits>

namespace tarnwick {
namespace {

// These names are part of the file format: after a rename, a shortcut saved under the old name is
// no longer found.
const QString captureHotKeyCodeKey = QStringLiteral("captureHotKeyCode");
const QString captureHotKeyModifiersKey = QStringLiteral("captureHotKeyModifiers");
const QString overlayHotKeyCodeKey = QStringLiteral("overlayHotKeyCode");
const QString overlayHotKeyModifiersKey = QStringLiteral("overlayHotKeyModifiers");

// QSettings would block on a FIFO and read a huge file whole.
bool isUsableSettingsFile(const QString& path)
{
    const QFileInfo info(path);
    // A missing file counts as usable, so a first start reads defaults and the first save can
    // create it.
    return !info.exists() || (info.isFile() && info.size() <= TarnwickSettingsStore::maximumFileSize);
}

// The store writes every value as text. Anything QSettings parsed into another type (a list
// because of commas, a byte array, an @Variant) is the wrong type.
std::optional<QString> storedString(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    // An absent key gives an invalid QVariant, which fails this test too.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> storedInteger(const QSettings& settings, const QString& key)
{
    const std::optional<QString> text = storedString(settings, key);
    bool ok = false;
    // Without text `ok` stays false, so the placeholder 0 is never returned as a number.
    const qint64 number = text ? text->toLongLong(&ok) : 0;
    return ok ? std::optional(number) : std::nullopt;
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
    // The range is checked before the casts because a cast would wrap: 4294967315 would become 19,
    // a valid key code. A mask of 0 is refused as well.
    if (!code || !modifiers || *code < 0 || *modifiers < 1 || *code > maximum || *modifiers > maximum)
        return std::nullopt;
    const TarnwickHotKey hotKey {static_cast<quint32>(*code), static_cast<quint32>(*modifiers)};
    if (!hotKey.isRecordableShortcut())
        return std::nullopt;
    return hotKey;
}

void writeHotKey(QSettings& settings, const QString& codeKey, const QString& modifiersKey, TarnwickHotKey hotKey,
    TarnwickHotKey fallback)
{
    // A shortcut that read would reject is replaced by the default, so the file does not receive
    // it.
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
    // Created on the first call and never deleted, so no destructor runs at exit while other code
    // may still hold the reference.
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
    // The lock is held through the whole read, so threads that arrive together cause one reading.
    // The desktop directory provider can run under it too.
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
    for (const StoredSetting& setting : storedSettings()) {
        if (const std::optional<QString> stored = storedString(settings, setting.key))
            setting.read(loaded, *stored);
    }
    // Empty here means that the folder was absent or did not convert. The provider is asked only
    // then, after the loop has had its chance to set it.
    if (loaded.screenshotDirectory.isEmpty())
        loaded.screenshotDirectory = m_desktopDirectoryProvider();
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
    for (const StoredSetting& setting : storedSettings())
        stored.setValue(setting.key, setting.write(settings));
    // Writes the file now instead of at destruction, so that the status tested below covers this
    // write.
    stored.sync();
    // Must follow the sync: dropped earlier, the copy could be refilled by another thread from the
    // old file. It is dropped even if the write failed.
    forgetReading();
    if (stored.status() != QSettings::NoError)
        qCWarning(modelLog) << "Settings not saved: cannot write" << m_settingsFilePath;
}

void TarnwickSettingsStore::notifyDidChange()
{
    // Comes before the signal so that a directly connected slot calling load gets a new reading.
    // The lock is already released when slots run.
    forgetReading();
    Q_EMIT didChange();
}

} // namespace tarnwick
