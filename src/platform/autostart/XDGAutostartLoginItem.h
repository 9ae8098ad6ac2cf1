#pragma once

#include "platform/autostart/LoginItemManaging.h"

#include <QString>
#include <QStringList>

namespace tarnwick {

// Launch at login as an XDG autostart entry "tarnwick.desktop". The user's entry wins over a
// system-wide entry of the same name; turning it off removes the user's entry, or, when a
// system-wide one exists, writes a user entry marked Hidden=true that masks it.
class XDGAutostartLoginItem final : public LoginItemManaging {
public:
    static constexpr const char16_t* entryFileName = u"tarnwick.desktop";
    // The entry starts the program with this argument, so that it knows the session is still
    // starting (the panel may come later).
    static inline const QString atLoginArgument = QStringLiteral("--at-login");

    // `userAutostartFolder` is written; `systemAutostartFolders` are only read.
    XDGAutostartLoginItem(QString userAutostartFolder, QStringList systemAutostartFolders, QString executablePath);

    // $XDG_CONFIG_HOME/autostart, the autostart folders of $XDG_CONFIG_DIRS and this executable.
    static XDGAutostartLoginItem forCurrentUser();

    QString userEntryPath() const;

    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

private:
    // The system-wide entry that applies when the user has none.
    QString systemEntryPath() const;
    void writeUserEntry(bool hidden) const;
    void removeUserEntry() const;

    QString m_userAutostartFolder;
    QStringList m_systemAutostartFolders;
    QString m_executablePath;
};

} // namespace tarnwick
