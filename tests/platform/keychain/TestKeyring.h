#pragma once

#include <QByteArray>
#include <QDBusObjectPath>
#include <QString>

namespace tarnwick::test {

// A collection of its own in the session's gnome-keyring, created with a known password through
// the daemon's master-password interface, so a test can lock and unlock it without a prompt and
// without touching the login collection that other tests use. Deleted with the object.
class TestCollection {
public:
    TestCollection();
    ~TestCollection();
    TestCollection(const TestCollection&) = delete;
    TestCollection& operator=(const TestCollection&) = delete;

    // Adds an item as qtkeychain stores one for `service` and `key`.
    void addItem(const QString& service, const QString& key, const QByteArray& data);
    void lock();
    void unlock();

private:
    QDBusObjectPath m_session;
    QDBusObjectPath m_path;
};

// How many items, locked or not, the Secret Service holds for qtkeychain's `service` and `key`.
qsizetype secretServiceItemCount(const QString& service, const QString& key);

// A service name no other test uses.
QString uniqueKeychainService();

} // namespace tarnwick::test
