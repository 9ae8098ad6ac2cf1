// Reads one missing Keychain item through qtkeychain in a process of its own, whose environment
// names the desktop, and prints which store this process took qtkeychain to answer through and
// what the read gave.
#include "platform/keychain/KeychainError.h"
#include "platform/keychain/QtKeychainBackend.h"
#include "platform/keychain/QtKeychainItem.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QUuid>

int main(int argc, char** argv)
{
    using namespace tarnwick;
    using namespace Qt::StringLiterals;
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    out << (qtkeychainBackend() == QtKeychainBackend::kwallet ? "kwallet" : "secretService") << ' ';
    QtKeychainItem item(u"test.tarnwick.probe."_s + QUuid::createUuid().toString(QUuid::Id128), u"default"_s);
    try {
        out << (test::runTask(item.read()) ? "data" : "nothing");
    } catch (const KeychainError& error) {
        out << error.status();
    }
    out << '\n';
    return 0;
}
