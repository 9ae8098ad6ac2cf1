/*
 * Serves a wallet over D-Bus from memory and lets a test look into it. The slots of WalletService
 * run on a thread that StandInWallet owns, while the test's thread calls the service's plain
 * methods directly, so one mutex guards the entries, the call log and the refusal flag. The
 * functions at the end deal with the environment variables that make a process look like a certain
 * desktop.
 */
#include "platform/keychain/StandInWallet.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>

namespace tarnwick::test {

using namespace Qt::StringLiterals;

namespace {

// KWallet's entry types.
constexpr int noEntry = 0;
constexpr int streamEntry = 2;
// The slots that get this handle back ignore it, so it only has to differ from the -1 of a refused
// open.
constexpr int walletHandle = 7;

// Bus name and object path of each daemon. The constructor and destructor walk the same list, so
// whatever is registered is also taken back.
const QList<std::pair<QString, QString>> walletDaemons {
    {u"org.kde.kwalletd5"_s, u"/modules/kwalletd5"_s},
    {u"org.kde.kwalletd"_s, u"/modules/kwalletd"_s},
};

} // namespace

// The slots' names and parameter types form the D-Bus signatures that callers are matched against,
// so even an unused, unnamed parameter has to keep its type.
class WalletService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWallet")

public:
    void refuseToOpen()
    {
        const QMutexLocker locker(&m_mutex);
        m_refuseToOpen = true;
    }

    QStringList calls() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_calls;
    }

    std::optional<QByteArray> entry(const QString& folder, const QString& key) const
    {
        const QMutexLocker locker(&m_mutex);
        const auto found = m_entries.constFind(entryName(folder, key));
        return found == m_entries.cend() ? std::nullopt : std::optional(*found);
    }

public Q_SLOTS:
    QString networkWallet()
    {
        record(u"networkWallet"_s);
        return u"kdewallet"_s;
    }

    int open(const QString&, qlonglong, const QString&)
    {
        // Locks and releases m_mutex itself. The mutex is not recursive, so the lock below must
        // come after this call. A refused open is logged as well.
        record(u"open"_s);
        const QMutexLocker locker(&m_mutex);
        return m_refuseToOpen ? -1 : walletHandle;
    }

    int entryType(int, const QString& folder, const QString& key, const QString&)
    {
        record(u"entryType"_s);
        // Type 0 tells a missing entry from one with empty data; readEntry gives an empty array
        // for both.
        return entry(folder, key) ? streamEntry : noEntry;
    }

    QByteArray readEntry(int, const QString& folder, const QString& key, const QString&)
    {
        record(u"readEntry"_s);
        return entry(folder, key).value_or(QByteArray());
    }

    int writeEntry(int, const QString& folder, const QString& key, const QByteArray& value, const QString&)
    {
        record(u"writeEntry"_s);
        const QMutexLocker locker(&m_mutex);
        m_entries.insert(entryName(folder, key), value);
        return 0;
    }

    int removeEntry(int, const QString& folder, const QString& key, const QString&)
    {
        record(u"removeEntry"_s);
        const QMutexLocker locker(&m_mutex);
        m_entries.remove(entryName(folder, key));
        return 0;
    }

private:
    // The newline keeps the two parts apart: folder "a" with key "bc" and folder "ab" with key "c"
    // would both become "abc" without it.
    static QString entryName(const QString& folder, const QString& key) { return folder + u'\n' + key; }

    void record(const QString& call)
    {
        const QMutexLocker locker(&m_mutex);
        m_calls.append(call);
    }

    mutable QMutex m_mutex;
    bool m_refuseToOpen = false;
    QStringList m_calls;
    QMap<QString, QByteArray> m_entries;
};

StandInWallet::StandInWallet()
    : m_service(std::make_unique<WalletService>()),
      m_connection(QDBusConnection::connectToBus(
          QDBusConnection::SessionBus, u"stand-in-wallet-"_s + QUuid::createUuid().toString(QUuid::Id128)))
{
    m_thread.start();
    // Moved before it is registered, so that no call is delivered in the test's thread, which may
    // itself be blocked waiting for the answer.
    m_service->moveToThread(&m_thread);
    for (const auto& [service, path] : walletDaemons) {
        m_connection.registerObject(path, m_service.get(), QDBusConnection::ExportAllSlots);
        m_connection.registerService(service);
    }
}

StandInWallet::~StandInWallet()
{
    // Names and objects leave the bus before the thread stops, so that no new call is routed to a
    // service that can no longer answer. The service itself is destroyed after wait() has
    // returned, when no slot can still be running.
    for (const auto& [service, path] : walletDaemons) {
        m_connection.unregisterService(service);
        m_connection.unregisterObject(path);
    }
    QDBusConnection::disconnectFromBus(m_connection.name());
    m_thread.quit();
    m_thread.wait();
}

void StandInWallet::refuseToOpen()
{
    m_service->refuseToOpen();
}

QStringList StandInWallet::calls() const
{
    return m_service->calls();
}

std::optional<QByteArray> StandInWallet::entry(const QString& folder, const QString& key) const
{
    return m_service->entry(folder, key);
}

QList<const char*> desktopVariables()
{
    return {"XDG_CURRENT_DESKTOP", "KDE_SESSION_VERSION", "DESKTOP_SESSION", "KDE_FULL_SESSION",
        "GNOME_DESKTOP_SESSION_ID"};
}

// Changes the environment of the whole process and does not restore it.
void actAsPlasmaFiveSession()
{
    for (const char* variable : desktopVariables())
        qunsetenv(variable);
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("KDE_SESSION_VERSION", "5");
}

} // namespace tarnwick::test

#include "StandInWallet.moc"
