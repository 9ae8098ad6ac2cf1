#pragma once

#include "model/TarnwickSettings.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <mutex>
#include <optional>

namespace tarnwick {

// The preferences in an INI file, one key each. A load reads the file once per change of the
// store and hands out that reading until the next save or did-change (every streamed update asks
// for the chat font size); every save writes all keys. Values that are missing or do not convert
// fall back to the defaults. Saving posts nothing; whoever saves calls notifyDidChange() right
// after.
class TarnwickSettingsStore final : public QObject {
    Q_OBJECT

public:
    using DesktopDirectoryProvider = std::function<QUrl()>;

    explicit TarnwickSettingsStore(QString settingsFilePath,
        DesktopDirectoryProvider desktopDirectoryProvider = &TarnwickSettings::defaultDesktopDirectory,
        QObject* parent = nullptr);

    // The process-wide store over defaultSettingsFilePath(), made on first use (on the GUI thread).
    static TarnwickSettingsStore& shared();
    // ~/.config/Tarnwick/Tarnwick.conf, honouring XDG_CONFIG_HOME.
    static QString defaultSettingsFilePath();

    QString settingsFilePath() const { return m_settingsFilePath; }

    // Callable from any thread.
    TarnwickSettings load() const;
    // Saves `settings`; the next load reads the file again.
    void save(const TarnwickSettings& settings);

    // Emits didChange() with this store as the sender; the next load reads the file again.
    void notifyDidChange();

    // A hand-edited file larger than this, or anything but a regular file, is neither read nor
    // overwritten.
    static constexpr qint64 maximumFileSize = 1024 * 1024;

Q_SIGNALS:
    // "TarnwickSettingsStoreDidChange": posted by whoever saved.
    void didChange();

private:
    TarnwickSettings read() const;
    void forgetReading();

    QString m_settingsFilePath;
    DesktopDirectoryProvider m_desktopDirectoryProvider;
    mutable std::mutex m_readingMutex;
    mutable std::optional<TarnwickSettings> m_reading;
};

} // namespace tarnwick
