#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QStringList>
#include <QThread>

#include <memory>
#include <optional>

namespace tarnwick::test {

class WalletService;

// A stand-in for KDE's wallet daemon on the session bus, under the names and paths of kwalletd5 and
// of KDE 4's kwalletd. It answers the org.kde.KWallet calls that qtkeychain 0.13 makes
// (networkWallet, open, entryType, readEntry, writeEntry, removeEntry) from memory, on a thread of
// its own, so it also answers while the test's thread blocks on a call.
class StandInWallet {
public:
    StandInWallet();
    ~StandInWallet();
    StandInWallet(const StandInWallet&) = delete;
    StandInWallet& operator=(const StandInWallet&) = delete;

    // Every later open is refused, as when the user declines to open the wallet.
    void refuseToOpen();
    // The names of the methods called so far, in order.
    QStringList calls() const;
    // The entry stored in `folder` under `key`.
    std::optional<QByteArray> entry(const QString& folder, const QString& key) const;

private:
    QThread m_thread;
    std::unique_ptr<WalletService> m_service;
    QDBusConnection m_connection;
};

// Makes this process a KDE Plasma 5 session as qtkeychain reads the environment. Must run before
// the process's first qtkeychain job.
void actAsPlasmaFiveSession();

// The variables by which qtkeychain 0.13 tells desktops apart.
QList<const char*> desktopVariables();

} // namespace tarnwick::test
