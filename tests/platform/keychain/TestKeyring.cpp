/*
 * Talks to the Secret Service and gnome-keyring in plain D-Bus messages, so that tests can prepare
 * and inspect the store without qtkeychain. A TestCollection first opens a session, because every
 * secret it sends names that session, then creates its collection and keeps the path for later
 * calls. All requests pass through one blocking helper, which records a test failure for anything
 * but a normal reply and still returns what it got.
 */
#include "platform/keychain/TestKeyring.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// The Secret Service's secret structure (oayays).
struct Secret {
    QDBusObjectPath session;
    // Left empty by the code below, as a plain session has no encryption parameters.
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The order of the fields is the wire format, so this operator and the reading one below must list
// them alike.
QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro has to stand at global scope, outside tarnwick::test.
Q_DECLARE_METATYPE(Secret)

namespace tarnwick::test {

namespace {

const QString secretsService = u"org.freedesktop.secrets"_s;
const QString secretsPath = u"/org/freedesktop/secrets"_s;
const QByteArray collectionPassword = "tarnwick-test-collection";

QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    // QtDBus can marshal these types only once they are registered. Registering them again does no
    // harm, so callers need not keep to an order.
    qDBusRegisterMetaType<Secret>();
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage message = QDBusMessage::createMethodCall(secretsService, path, interface, method);
    message.setArguments(arguments);
    QDBusMessage reply = QDBusConnection::sessionBus().call(message);
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // the caller goes on with the error reply.
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << method.toStdString() << ": " << reply.errorMessage().toStdString();
    return reply;
}

QDBusMessage callService(const QString& method, const QVariantList& arguments)
{
    return call(secretsPath, u"org.freedesktop.Secret.Service"_s, method, arguments);
}

QDBusMessage callDaemon(const QString& method, const QVariantList& arguments)
{
    return call(secretsPath, u"org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"_s, method, arguments);
}

// A reply with too few arguments gives a default T, such as an empty object path or list, instead
// of an access past the end.
template <typename T> T argumentAt(const QDBusMessage& reply, qsizetype index)
{
    if (reply.arguments().size() <= index)
        return T {};
    return qdbus_cast<T>(reply.arguments().at(index));
}

} // namespace

TestCollection::TestCollection()
{
    const QDBusMessage opened
        = callService(u"OpenSession"_s, {u"plain"_s, QVariant::fromValue(QDBusVariant(QString()))});
    // The reply holds the algorithm's output first and the session's path second, hence index 1.
    m_session = argumentAt<QDBusObjectPath>(opened, 1);
    const QVariantMap properties {{u"org.freedesktop.Secret.Collection.Label"_s,
        u"tarnwick-test-"_s + QUuid::createUuid().toString(QUuid::Id128)}};
    // The password travels as a Secret that names m_session, so the session must be open by now.
    const QDBusMessage created = callDaemon(u"CreateWithMasterPassword"_s,
        {properties, QVariant::fromValue(Secret {m_session, {}, collectionPassword, u"text/plain"_s})});
    m_path = argumentAt<QDBusObjectPath>(created, 0);
}

TestCollection::~TestCollection()
{
    // An empty path means that no collection was created, so there is nothing to delete.
    if (!m_path.path().isEmpty())
        call(m_path.path(), u"org.freedesktop.Secret.Collection"_s, u"Delete"_s, {});
}

void TestCollection::addItem(const QString& service, const QString& key, const QByteArray& data)
{
    const QMap<QString, QString> attributes {
        {u"server"_s, service}, {u"user"_s, key}, {u"type"_s, u"base64"_s}, {u"xdg:schema"_s, u"org.qt.keychain"_s}};
    const QVariantMap properties {{u"org.freedesktop.Secret.Item.Label"_s, service},
        {u"org.freedesktop.Secret.Item.Attributes"_s, QVariant::fromValue(attributes)}};
    // The value is stored as base64, in line with the type attribute above: "data" is sent as
    // "ZGF0YQ==". The final true asks the service to replace an item with the same attributes
    // instead of adding another.
    call(m_path.path(), u"org.freedesktop.Secret.Collection"_s, u"CreateItem"_s,
        {properties, QVariant::fromValue(Secret {m_session, {}, data.toBase64(), u"text/plain"_s}), true});
}

void TestCollection::lock()
{
    callService(u"Lock"_s, {QVariant::fromValue(QList<QDBusObjectPath> {m_path})});
}

// Sends the password the collection was created with, so the constructor and this method must keep
// using the same constant.
void TestCollection::unlock()
{
    callDaemon(u"UnlockWithMasterPassword"_s,
        {QVariant::fromValue(m_path),
            QVariant::fromValue(Secret {m_session, {}, collectionPassword, u"text/plain"_s})});
}

qsizetype secretServiceItemCount(const QString& service, const QString& key)
{
    const QMap<QString, QString> attributes {{u"server"_s, service}, {u"user"_s, key}};
    // The search leaves out the type attribute, so items count whatever their type. The reply
    // lists unlocked and locked items separately, and the sum covers both: one locked item gives 0
    // + 1.
    const QDBusMessage reply = callService(u"SearchItems"_s, {QVariant::fromValue(attributes)});
    return argumentAt<QList<QDBusObjectPath>>(reply, 0).size() + argumentAt<QList<QDBusObjectPath>>(reply, 1).size();
}

QString uniqueKeychainService()
{
    return u"test.tarnwick.auth."_s + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace tarnwick::test
