#pragma once

#include "model/RawValue.h"
#include "model/TarnwickSettings.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tarnwick {

// How one kind of preference is written as text and read back; a text that does not convert reads
// as nothing, and the preference keeps its default.
template <typename T> struct SettingsCodec {
    std::optional<T> (*decode)(const QString& stored);
    QString (*encode)(const T& value);
};

namespace SettingsCodecs {

// Kept exactly as typed.
extern const SettingsCodec<QString> text;
// "true" or "false", exactly.
extern const SettingsCodec<bool> onOff;
// An absolute local folder that a file URL carries unchanged, written as its local path.
extern const SettingsCodec<QUrl> folder;
// The chat font size: only a number within its range reads; a save writes it clamped to the range.
extern const SettingsCodec<double> chatFontSize;

// The enumeration's raw value.
template <RawValueEnum E> SettingsCodec<E> rawValue()
{
    return {[](const QString& stored) { return fromRawValue<E>(stored); },
        [](const E& value) { return tarnwick::rawValue(value); }};
}

} // namespace SettingsCodecs

// One preference in the settings file: its key and how its member is read and written.
struct StoredSetting {
    QString key;
    // Sets the member from the stored text; leaves it as it is when the text does not convert.
    std::function<void(TarnwickSettings& settings, const QString& stored)> read;
    std::function<QString(const TarnwickSettings& settings)> write;
};

template <typename T> StoredSetting storedSetting(QString key, T TarnwickSettings::*member, SettingsCodec<T> codec)
{
    return {std::move(key),
        [member, codec](TarnwickSettings& settings, const QString& stored) {
            if (std::optional<T> value = codec.decode(stored))
                settings.*member = std::move(*value);
        },
        [member, codec](const TarnwickSettings& settings) { return codec.encode(settings.*member); }};
}

// Every preference the store keeps under one key of its own, in the file's order. The shortcuts,
// two keys each, are kept apart.
const QList<StoredSetting>& storedSettings();

} // namespace tarnwick
