#include "platform/keychain/QtKeychainBackend.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>

namespace tarnwick {

using namespace Qt::StringLiterals;

namespace {

enum class Desktop {
    kde4,
    plasma5,
    other,
};

// qtkeychain 0.13 knows KDE 4 and Plasma 5 only; Plasma 6 ("6") counts as another desktop.
Desktop kdeDesktop()
{
    const QByteArray version = qgetenv("KDE_SESSION_VERSION");
    if (version == "5")
        return Desktop::plasma5;
    if (version == "4")
        return Desktop::kde4;
    return Desktop::other;
}

// The variables qtkeychain 0.13.2 reads, in its order; names are compared whole, so a list such as
// "ubuntu:KDE" names no desktop it knows (checked with a stand-in kwalletd against the library).
Desktop desktop()
{
    const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP");
    if (current == "KDE")
        return kdeDesktop();
    if (current == "GNOME" || current == "Unity" || current == "XFCE")
        return Desktop::other;
    const QByteArray session = qgetenv("DESKTOP_SESSION");
    if (session == "kde")
        return kdeDesktop();
    if (session == "kde4")
        return Desktop::kde4;
    if (session == "gnome" || session.contains("xfce") || session == "xubuntu")
        return Desktop::other;
    if (!qgetenv("GNOME_DESKTOP_SESSION_ID").isEmpty())
        return Desktop::other;
    if (!qgetenv("KDE_FULL_SESSION").isEmpty())
        return kdeDesktop();
    return Desktop::other;
}

// qtkeychain's own test: kwalletd5 answers "networkWallet" within 500 ms.
bool kwallet5Answers()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.kde.kwalletd5"_s, u"/modules/kwalletd5"_s, u"org.kde.KWallet"_s, u"networkWallet"_s);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 500).type() == QDBusMessage::ReplyMessage;
}

QtKeychainBackend pickedBackend()
{
    switch (desktop()) {
    case Desktop::kde4:
        return QtKeychainBackend::kwallet;
    case Desktop::plasma5:
        return kwallet5Answers() ? QtKeychainBackend::kwallet : QtKeychainBackend::secretService;
    case Desktop::other:
        break;
    }
    // Elsewhere qtkeychain takes libsecret, which is installed with the application; only without
    // it would qtkeychain fall back to KWallet, and the Secret Service check then errs on the safe side.
    return QtKeychainBackend::secretService;
}

} // namespace

QtKeychainBackend qtkeychainBackend()
{
    static const QtKeychainBackend backend = pickedBackend();
    return backend;
}

} // namespace tarnwick
