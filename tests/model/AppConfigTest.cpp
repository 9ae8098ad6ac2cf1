/*
 * Checks how AppConfig::load gets the base URL and the access token from environment variables and
 * ".env.local" files. Values in a file win over the environment, blank ones count as absent, and a
 * base URL that cannot be used gives the local default. A file is read only if its owner, mode and
 * folder rule out that another user wrote it; otherwise it is passed over with one warning. The
 * load tests get a made-up environment inside a temporary folder, and the last test alone reads
 * the real process.
 */
#include "model/AppConfig.h"
#include "model/TrimmedNonEmpty.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include "support/CapturedLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

TEST(TrimmedNonEmpty, TrimsWhiteSpaceAndLineBreaks)
{
    // Only the ends are cut. Text with nothing left gives nullopt rather than an empty string, so
    // callers can tell that there is no value.
    EXPECT_EQ(trimmedNonEmpty(u" a b "_s), u"a b"_s);
    EXPECT_EQ(trimmedNonEmpty(u"\n\tx\r\n"_s), u"x"_s);
    EXPECT_EQ(trimmedNonEmpty(u" \t\n\r\v\f\u2028 "_s), std::nullopt);
    EXPECT_EQ(trimmedNonEmpty(QString()), std::nullopt);
}

// An injected home and working folder inside a scratch tree: the real ones are never read.
class AppConfigLoad : public ::testing::Test {
protected:
    // The working folder is five levels deep so that its fourth parent, w1, still lies inside the
    // scratch tree. The home folder is only named here, not made.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        env.homePath = root.filePath(u"home"_s);
        env.currentPath = root.filePath(u"w1/w2/w3/w4/w5"_s);
        ASSERT_TRUE(QDir().mkpath(env.currentPath));
    }

    // Replaces the whole file, so a test that writes twice keeps nothing of the first content.
    void writeEnvFile(const QByteArray& content)
    {
        test::writeFile(root.filePath(u"home/.tarnwick/.env.local"_s), content);
    }

    // Removes the tree when the test ends, so no planted file reaches another test.
    QTemporaryDir root;
    ConfigEnvironment env;
};

TEST_F(AppConfigLoad, WithoutConfigurationUsesTheLocalDefault)
{
    const AppConfig config = AppConfig::load(env);
    EXPECT_EQ(config.tarnwickBaseURL, QUrl(u"http://127.0.0.1:8787"_s));
    EXPECT_EQ(config.tarnwickBaseURL, AppConfig::defaultBaseURL());
    EXPECT_EQ(config.developmentAccessToken, QString());
}

struct BaseURLCase {
    const char* name;
    // nullopt leaves the variable unset, while an empty or blank string sets it. Both must lead on
    // to the second key.
    std::optional<QString> apiBaseURL;
    std::optional<QString> baseURL;
    QString expected;
};

class BaseURLChoice : public AppConfigLoad, public ::testing::WithParamInterface<BaseURLCase> { };

TEST_P(BaseURLChoice, TakesTheFirstKeyWithAValue)
{
    if (GetParam().apiBaseURL)
        env.variables.insert(u"TARNWICK_API_BASE_URL"_s, *GetParam().apiBaseURL);
    if (GetParam().baseURL)
        env.variables.insert(u"TARNWICK_BASE_URL"_s, *GetParam().baseURL);
    EXPECT_EQ(AppConfig::load(env).tarnwickBaseURL, QUrl(GetParam().expected));
}

std::vector<BaseURLCase> baseURLCases()
{
    const QString fallback = u"http://127.0.0.1:8787"_s;
    return {
        {"first key", u"https://api.example.com/v1"_s, u"http://second.example"_s, u"https://api.example.com/v1"_s},
        {"second key", std::nullopt, u"http://second.example:9000"_s, u"http://second.example:9000"_s},
        {"blank first key falls through", u"   "_s, u"http://second.example"_s, u"http://second.example"_s},
        {"empty first key falls through", QString(), u"http://second.example"_s, u"http://second.example"_s},
        {"trimmed", u"  https://api.example.com  \n"_s, std::nullopt, u"https://api.example.com"_s},
        {"scheme case", u"HTTPS://Api.Example.com"_s, std::nullopt, u"https://api.example.com"_s},
        {"invalid first key does not fall through", u"http://exa mple.com"_s, u"http://second.example"_s, fallback},
        {"no scheme", u"localhost:8080"_s, std::nullopt, fallback},
        {"bare word", u"foo"_s, std::nullopt, fallback},
        {"relative path", u"/api"_s, std::nullopt, fallback},
        {"other scheme", u"ftp://files.example.com"_s, std::nullopt, fallback},
        {"file URL", u"file:///etc/passwd"_s, std::nullopt, fallback},
        {"no host", u"http://"_s, std::nullopt, fallback},
        {"both blank", u" "_s, u"\t"_s, fallback},
    };
}

INSTANTIATE_TEST_SUITE_P(Variables, BaseURLChoice, ::testing::ValuesIn(baseURLCases()), test::CaseName());

TEST_F(AppConfigLoad, TrimsTheAccessToken)
{
    env.variables.insert(u"TARNWICK_ACCESS_TOKEN"_s, u"  dev-token \n"_s);
    EXPECT_EQ(AppConfig::load(env).developmentAccessToken, u"dev-token"_s);
    // White space alone gives the same empty token as no variable at all.
    env.variables.insert(u"TARNWICK_ACCESS_TOKEN"_s, u" \t "_s);
    EXPECT_EQ(AppConfig::load(env).developmentAccessToken, QString());
}

TEST_F(AppConfigLoad, TheFileWinsOverTheEnvironment)
{
    env.variables.insert(u"TARNWICK_API_BASE_URL"_s, u"http://from-env.example"_s);
    env.variables.insert(u"TARNWICK_ACCESS_TOKEN"_s, u"env-token"_s);
    writeEnvFile("TARNWICK_API_BASE_URL=\"http://from-file.example\"\n");
    // The merge goes key by key: the URL comes from the file, the token from the environment.
    AppConfig config = AppConfig::load(env);
    EXPECT_EQ(config.tarnwickBaseURL, QUrl(u"http://from-file.example"_s));
    EXPECT_EQ(config.developmentAccessToken, u"env-token"_s) << "keys only in the environment remain";

    writeEnvFile("TARNWICK_API_BASE_URL=\nTARNWICK_BASE_URL=http://second.example\n");
    config = AppConfig::load(env);
    EXPECT_EQ(config.tarnwickBaseURL, QUrl(u"http://second.example"_s))
        << "an empty value in the file hides the environment's value and counts as absent";
}

TEST_F(AppConfigLoad, ReadsTheFileAfreshOnEveryLoad)
{
    writeEnvFile("TARNWICK_ACCESS_TOKEN=one\n");
    EXPECT_EQ(AppConfig::load(env).developmentAccessToken, u"one"_s);
    // Nothing changes in env between the two loads, so a result kept from the first would still
    // say "one".
    writeEnvFile("TARNWICK_ACCESS_TOKEN=two\n");
    EXPECT_EQ(AppConfig::load(env).developmentAccessToken, u"two"_s);
}

TEST_F(AppConfigLoad, AnEnvFileNamedInsideAFileHasNoEffect)
{
    const QString other = root.filePath(u"other.env"_s);
    test::writeFile(other, "TARNWICK_ACCESS_TOKEN=from-other\n");
    // Both files set the token, so the value shows which of them was read.
    writeEnvFile("TARNWICK_ENV_FILE=" + other.toUtf8() + "\nTARNWICK_ACCESS_TOKEN=from-home\n");
    EXPECT_EQ(AppConfig::load(env).developmentAccessToken, u"from-home"_s);
}

TEST_F(AppConfigLoad, AnUnreadableFileIsRefusedAndGivesNoValues)
{
    env.variables.insert(u"TARNWICK_ACCESS_TOKEN"_s, u"env-token"_s);
    // The byte \xe9 starts a three-byte sequence in UTF-8, but a line feed follows it, so the file
    // is not valid text. The environment's token still loads, and the refusal is reported beside
    // it.
    writeEnvFile("TARNWICK_ACCESS_TOKEN=caf\xe9\n");
    const AppConfig config = AppConfig::load(env);
    EXPECT_EQ(config.developmentAccessToken, u"env-token"_s);
    ASSERT_TRUE(config.refusedConfiguration) << "nothing may be sent while it stands";
    EXPECT_EQ(config.refusedConfiguration->reason, u"it is not UTF-8 text"_s);
}

// Makes the ".env.local" at a path somewhere in the search, and says how.
struct PlantedCase {
    const char* name;
    void (*make)(const QString& path);
    // The planted address when the file is read, the shipped one when the search goes past it.
    const char* expectedBaseURL;
    // Stays false for the empty file, which is accepted but has no values to give.
    bool warns;
};

// A fatal assertion needs a function that returns void, and leaves only that function when it
// fails.
void chmodPath(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

void writePlanted(const QString& path, mode_t mode)
{
    test::writeFile(path, "TARNWICK_API_BASE_URL=https://planted.example\n");
    // Set after writing, so the mode is exact whatever the umask made of the new file.
    chmodPath(path, mode);
}

// Root may hand a file to any uid; nobody else on this machine owns 4242.
void chownPath(const QString& path, uid_t owner = 4242, gid_t group = 4242)
{
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, group), 0)
        << path.toStdString() << ": tests run as root (see the test session)";
}

// Most cases spoil a single thing and keep the rest in order, so a wrong result points at one
// check. The tests run as root, who can open these files whatever their mode or owner, so a
// refusal comes from the checks and not from a failed open.
const PlantedCase plantedCases[] = {
    {"own file 0600", [](const QString& path) { writePlanted(path, 0600); }, "https://planted.example", false},
    {"own file 0644", [](const QString& path) { writePlanted(path, 0644); }, "https://planted.example", false},
    // Group 4242 is nobody's private group.
    {"group-writable",
        [](const QString& path) {
            writePlanted(path, 0620);
            // The owner stays the current user, which leaves the group's write bit as the only
            // reason to refuse.
            chownPath(path, ::geteuid(), 4242);
        },
        "https://shipped.example", true},
    {"other-writable", [](const QString& path) { writePlanted(path, 0602); }, "https://shipped.example", true},
    {"other-writable folder",
        [](const QString& path) {
            writePlanted(path, 0600);
            // The file itself is 0600, but whoever can write to its folder can put another file in
            // its place.
            chmodPath(QFileInfo(path).path(), 0777);
        },
        "https://shipped.example", true},
    {"sticky shared folder",
        [](const QString& path) {
            writePlanted(path, 0600);
            // The sticky bit keeps others from removing the file, yet they can still create one
            // where none exists, as in /tmp.
            chmodPath(QFileInfo(path).path(), 01777);
        },
        "https://shipped.example", true},
    {"folder of another user",
        [](const QString& path) {
            writePlanted(path, 0600);
            chownPath(QFileInfo(path).path());
        },
        "https://shipped.example", true},
    {"owned by another user",
        [](const QString& path) {
            writePlanted(path, 0600);
            chownPath(path);
        },
        "https://shipped.example", true},
    {"link to a file in an other-writable folder",
        [](const QString& path) {
            // The link lies in a folder that passes, so the folder of its target has to be checked
            // as well.
            const QString target = QFileInfo(path).path() + u"/shared/env"_s;
            writePlanted(target, 0600);
            chmodPath(QFileInfo(target).path(), 0777);
            ASSERT_TRUE(QFile::link(target, path));
        },
        "https://shipped.example", true},
    {"folder named .env.local", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
        "https://shipped.example", true},
    {"empty file", [](const QString& path) { test::writeFile(path, {}); }, "https://shipped.example", false},
};

class PlantedEnvFile : public AppConfigLoad, public ::testing::WithParamInterface<PlantedCase> { };

// The working folder's fourth parent stands for a shared folder above a checkout; the shipped
// configuration in the resources folder comes after it in the search.
TEST_P(PlantedEnvFile, IsReadOnlyWhenNobodyElseCanHaveWrittenIt)
{
    env.resourcesPath = root.filePath(u"resources"_s);
    test::writeFile(root.filePath(u"resources/.env.local"_s), "TARNWICK_API_BASE_URL=https://shipped.example\n");
    // Counting up from w5, the parents are w4, w3, w2 and w1, which makes this the fourth.
    const QString planted = root.filePath(u"w1/.env.local"_s);
    GetParam().make(planted);

    const test::CapturedLog log;
    EXPECT_EQ(AppConfig::load(env).tarnwickBaseURL, QUrl(QString::fromUtf8(GetParam().expectedBaseURL)));
    // The second load must give the same address while adding no second warning to the log checked
    // below.
    EXPECT_EQ(AppConfig::load(env).tarnwickBaseURL, QUrl(QString::fromUtf8(GetParam().expectedBaseURL)));

    const QStringList warnings = log.messages(u"tarnwick.model"_s);
    if (!GetParam().warns) {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        return;
    }
    ASSERT_EQ(warnings.size(), 1) << "one warning however often the configuration is read";
    EXPECT_TRUE(warnings.first().contains(planted)) << warnings.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Candidates, PlantedEnvFile, ::testing::ValuesIn(plantedCases), test::CaseName());

TEST(ConfigEnvironment, CurrentReadsTheProcess)
{
    // Set before current() is called, which takes its values from the process at that moment.
    const test::ScopedEnvironmentVariable variable("TARNWICK_CONFIG_TEST", QByteArray("present"));
    const ConfigEnvironment env = ConfigEnvironment::current();
    EXPECT_EQ(env.variables.value(u"TARNWICK_CONFIG_TEST"_s), u"present"_s);
    EXPECT_EQ(env.homePath, QDir::homePath());
    EXPECT_EQ(env.currentPath, QDir::currentPath());
    EXPECT_EQ(env.userID, ::geteuid());
    // Test binaries live in <build>/tests, next to <build>/share/tarnwick.
    ASSERT_TRUE(env.resourcesPath.has_value());
    EXPECT_TRUE(env.resourcesPath->endsWith(u"/share/tarnwick"_s)) << env.resourcesPath->toStdString();
}

} // namespace
} // namespace tarnwick
