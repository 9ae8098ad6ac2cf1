// Credentials stay with the service root that issued them: two real loopback backends over the
// real Secret Service.
#include "AuthStoreFixture.h"
#include "backend/InsecureBackendError.h"
#include "platform/keychain/TestKeyring.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

// What one backend hands out, by name prefix: registrations, a renewal, a rejected renewal and
// device, a fresh registration and a browser sign-in.
void scriptIssuer(FakeBackend& backend, const QByteArray& name)
{
    using test::AuthStoreFixture;
    // Written without braces because tokenAnswer inserts it into its own object. For "one" it
    // reads "device_id":"one-dev","device_secret":"one-sec".
    const QByteArray device = R"("device_id":")" + name + R"(-dev","device_secret":")" + name + R"(-sec")";
    const QByteArray newDevice = R"("device_id":")" + name + R"(-dev2","device_secret":")" + name + R"(-sec2")";
    // The three registration answers are used in turn: a first device, a rejection of that device,
    // then a new one. A test must therefore go through the steps in this order.
    backend.on("POST", "/auth/anonymous",
        FakeBackend::respond(200, AuthStoreFixture::tokenAnswer(name + "-acc1", name + "-ref1", 3600, device)));
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(401, "unknown device"));
    backend.on("POST", "/auth/anonymous",
        FakeBackend::respond(200, AuthStoreFixture::tokenAnswer(name + "-acc3", name + "-ref3", 3600, newDevice)));
    // The renewal names no device, so the store has to keep the device keys it was given at
    // registration for the later attempt.
    backend.on("POST", "/auth/refresh",
        FakeBackend::respond(200, AuthStoreFixture::tokenAnswer(name + "-acc2", name + "-ref2", 3600)));
    backend.on("POST", "/auth/refresh", FakeBackend::respond(401, "expired"));
    backend.on("POST", "/auth/login-challenge",
        FakeBackend::respond(200, R"({"challenge_id":"c-1","login_url":"https://login.example.com/c-1"})"));
    backend.on("GET", "/auth/login-challenge/c-1",
        FakeBackend::respond(200, AuthStoreFixture::tokenAnswer(name + "-user-acc", name + "-user-ref", 3600)));
}

// Every secret a backend issued, as scripted above.
QList<QByteArray> secretsIssuedBy(const QByteArray& name)
{
    QList<QByteArray> secrets;
    // These suffixes must match the script above, or a leak would go unnoticed. "-sec" is also the
    // start of "-sec2", so one leaked value can be reported twice, which does not matter to checks
    // for an empty list.
    for (const char* suffix : {"-acc1", "-ref1", "-acc2", "-ref2", "-acc3", "-ref3", "-sec", "-sec2", "-dev", "-dev2",
             "-user-acc", "-user-ref"})
        secrets.append(name + suffix);
    return secrets;
}

// Whether any request to `backend` carried one of `secrets`, in a header or the body.
QList<QByteArray> leaked(const FakeBackend& backend, const QList<QByteArray>& secrets)
{
    // Findings are returned as texts, so a failed comparison with an empty list prints which
    // request carried which secret.
    QList<QByteArray> found;
    for (const FakeBackend::Request& request : backend.requests()) {
        // Line breaks separate the parts, so a secret cannot appear to match across the end of one
        // part and the start of the next.
        QByteArray all = request.path + '\n' + request.body;
        for (const auto& [name, value] : request.headers)
            all += '\n' + name + ": " + value;
        for (const QByteArray& secret : secrets)
            if (all.contains(secret))
                found.append(request.method + ' ' + request.path + " carries " + secret);
    }
    return found;
}

struct OrderCase {
    const char* name;
    bool secondFirst;
};

// One store serves both backends: the fixture's own, scripted as "one", and a second, scripted as
// "two". Their credentials share a keychain service and differ by account.
class AuthStoreRoots : public ::testing::TestWithParam<OrderCase>, public test::AuthStoreFixture {
protected:
    AuthStoreRoots()
    {
        scriptIssuer(backend, "one");
        scriptIssuer(other, "two");
    }

    AppConfig configOf(const FakeBackend& server) const
    {
        QUrl base = server.baseURL();
        // A path is set here although the keychain account is computed from the bare backend
        // address. The item counts at the end of the test therefore also show that the path does
        // not lead to a separate item.
        base.setPath(u"/v1/responses"_s);
        return AppConfig {base, QString()};
    }

    // The two backends in the order the case uses them.
    std::pair<FakeBackend*, FakeBackend*> inOrder()
    {
        return GetParam().secondFirst ? std::pair {&other, &backend} : std::pair {&backend, &other};
    }

    QString token(const FakeBackend& server) { return test::runTask(store->accessToken(configOf(server))); }
    static QString issued(const QByteArray& name, const QByteArray& suffix) { return QString::fromUtf8(name + suffix); }

    FakeBackend other;
};

TEST_P(AuthStoreRoots, TokensAndDeviceSecretsNeverReachTheOtherRoot)
{
    const auto [first, second] = inOrder();
    // The names follow the backend and not the order of use, because the scripts were tied to the
    // backends in the constructor.
    const QByteArray firstName = first == &backend ? "one" : "two";
    const QByteArray secondName = first == &backend ? "two" : "one";

    EXPECT_EQ(token(*first), issued(firstName, "-acc1"));
    EXPECT_EQ(token(*second), issued(secondName, "-acc1")) << "a root seen for the first time registers afresh";
    // The body has only the version, so the device that the first root had just issued was not
    // offered to this one.
    EXPECT_EQ(second->requests().first().body, R"({"app_version":"1.2.3"})");

    // Renewal, each with its own refresh token.
    time.now = time.now.addingSeconds(7200);
    // The clock has moved 7200 seconds, well past the hour the tokens were issued for, so both
    // roots must renew.
    EXPECT_EQ(token(*first), issued(firstName, "-acc2"));
    EXPECT_EQ(token(*second), issued(secondName, "-acc2"));

    // Rejected renewal, rejected device, fresh registration.
    time.now = time.now.addingSeconds(7200);
    // Renewal gets its 401, then registration with the known device gets another, and the next
    // registration brings "-acc3". The roots are taken in reverse here, so the last one used
    // differs from the step before.
    EXPECT_EQ(token(*second), issued(secondName, "-acc3"));
    EXPECT_EQ(token(*first), issued(firstName, "-acc3"));

    // A browser sign-in at one root leaves the other root's sign-in as it was.
    const TarnwickLoginChallenge challenge = test::runTask(store->createGoogleLoginChallenge(configOf(*first)));
    // The returned tokens are not looked at; what counts is that the store has saved them for this
    // root, which the next line reads back.
    test::runTask(store->waitForGoogleLogin(configOf(*first), challenge.id));
    EXPECT_EQ(token(*first), issued(firstName, "-user-acc"));
    EXPECT_EQ(token(*second), issued(secondName, "-acc3"));

    // Each backend is searched for the secrets of the other, over the requests of the entire test.
    EXPECT_EQ(leaked(backend, secretsIssuedBy("two")), QList<QByteArray>());
    EXPECT_EQ(leaked(other, secretsIssuedBy("one")), QList<QByteArray>());
    // Each root got its own credentials back: the device ones at re-registration, the refresh token.
    EXPECT_FALSE(leaked(backend, {"one-sec", "one-ref1"}).isEmpty());
    // A result that is not empty also shows that the search can find secrets at all, without which
    // the two empty lists above would prove little. One of the two secrets is enough to satisfy
    // it.
    EXPECT_FALSE(leaked(other, {"two-sec", "two-ref1"}).isEmpty());
    // Registration, renewal and sign-in must overwrite the same item; a count of two would mean
    // that an outdated sign-in was left behind.
    EXPECT_EQ(test::secretServiceItemCount(service, TarnwickAuthStore::keychainAccount(backend.baseURL())), 1);
    EXPECT_EQ(test::secretServiceItemCount(service, TarnwickAuthStore::keychainAccount(other.baseURL())), 1);
}

// Both orders are run so that a rule favouring the first root seen, or the last, cannot pass by
// chance.
INSTANTIATE_TEST_SUITE_P(Orders, AuthStoreRoots,
    ::testing::Values(OrderCase {"oneThenTwo", false}, OrderCase {"twoThenOne", true}), test::CaseName());

// Hands what is meant for one https host to the fake backend, which records it.
class RedirectingNetwork final : public QNetworkAccessManager {
public:
    RedirectingNetwork(QString host, QUrl target) : m_host(std::move(host)), m_target(std::move(target)) { }

protected:
    // The manager's get and post calls pass through this method, so the store needs no change.
    // Scheme, host and port are replaced, while path, headers and body stay as the store wrote
    // them, so the backend records what the https host would have received.
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override
    {
        QUrl url = request.url();
        // Requests to other hosts pass unchanged, which is what the loopback case relies on.
        if (url.host() == m_host) {
            url.setScheme(m_target.scheme());
            url.setHost(m_target.host());
            url.setPort(m_target.port());
        }
        QNetworkRequest redirected(request);
        redirected.setUrl(url);
        return QNetworkAccessManager::createRequest(operation, redirected, data);
    }

private:
    QString m_host;
    QUrl m_target;
};

struct OldItemCase {
    const char* name;
    bool https; // else the fake backend's loopback root
};

// Earlier versions kept one sign-in for every root, under the account "default": which root issued
// it is unknown.
class AuthStoreOldItem : public ::testing::TestWithParam<OldItemCase>, public test::AuthStoreFixture {
protected:
    // Reads through an item of its own, so the store under test has no influence on what is seen.
    std::optional<QByteArray> oldItem()
    {
        QtKeychainItem shared(service, u"default"_s);
        return test::runTask(shared.read());
    }

    // Valid for another hour, so a store that adopted this item could answer "acc-0" without any
    // request. The fixture is a base class, so its clock is ready when this member is initialised.
    const AuthState earlier {u"dev-0"_s, u"sec-0"_s, u"acc-0"_s, u"ref-0"_s, time.now.addingSeconds(3600)};
};

TEST_P(AuthStoreOldItem, IsNeitherSentNorTakenAndStaysInPlace)
{
    // The old item is in place before the new store exists, as it would be at the first start
    // after an update.
    test::runTask(QtKeychainItem(service, u"default"_s).write(earlier.toJSON()));
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(200, tokenAnswer("fresh", "r", 3600)));
    RedirectingNetwork network(u"api.example.test"_s, backend.baseURL());
    // The network is declared before the store that holds a pointer to it, and so is destroyed
    // after it.
    const std::unique_ptr<TarnwickAuthStore> starting = makeStore(nullptr, &network);
    const AppConfig root {GetParam().https ? QUrl(u"https://api.example.test/v1"_s) : backend.baseURL(), QString()};

    EXPECT_EQ(test::runTask(starting->accessToken(root)), u"fresh"_s) << "the root registers afresh";
    // Stops the test when the count is wrong, because the next line takes the first request and
    // needs one to exist.
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests().first().body, R"({"app_version":"1.2.3"})");
    EXPECT_EQ(leaked(backend, {"dev-0", "sec-0", "acc-0", "ref-0"}), QList<QByteArray>());
    // The comparison is on the stored bytes, so even rewriting the same state in another form
    // would be noticed.
    EXPECT_EQ(oldItem(), earlier.toJSON()) << "left where it was, unchanged";
}

INSTANTIATE_TEST_SUITE_P(Roots, AuthStoreOldItem,
    ::testing::Values(OldItemCase {"https", true}, OldItemCase {"loopback", false}), test::CaseName());

struct InsecureCase {
    const char* name;
    const char* baseURL;
};

class AuthStoreInsecureRoot : public ::testing::TestWithParam<InsecureCase>, public test::AuthStoreFixture { };

TEST_P(AuthStoreInsecureRoot, GetsNoTokenNotEvenTheDevelopmentOne)
{
    // The configuration carries a development token, which could be returned without any request;
    // the address check therefore has to come before that shortcut.
    const AppConfig insecure {QUrl(QString::fromUtf8(GetParam().baseURL)), u"dev-token"_s};
    EXPECT_THROW(test::runTask(store->accessToken(insecure)), InsecureBackendError);
    EXPECT_THROW(test::runTask(store->waitForGoogleLogin(insecure, u"c-1"_s)), InsecureBackendError);
}

INSTANTIATE_TEST_SUITE_P(BaseURLs, AuthStoreInsecureRoot,
    ::testing::Values(InsecureCase {"remote", "http://api.example.com"},
        InsecureCase {"private", "http://10.0.0.2:8787"},
        InsecureCase {"nameLikeLoopback", "http://127.0.0.1.example.com"}),
    test::CaseName());

} // namespace
} // namespace tarnwick
