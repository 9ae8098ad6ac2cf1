// Which ".env.local" files are trusted, on real files and folders owned by real accounts. Tests run
// as root, which mode bits cannot stop: the cases hand files to other uids and judge them for one
// account, as the configuration of that user would.
#include "model/AppConfig.h"
#include "model/EnvFile.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// Nobody on this machine has uid or gid 4242.
constexpr uid_t stranger = 4242;

// Zero ids mean root, which is also what accountNamed returns for a name it can't find.
struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Accounts every Debian system has: "daemon" has a group of its own; "nobody" shares its group
// "nogroup" with other accounts ("_apt", "sync").
Account accountNamed(const char* name)
{
    // getpwnam hands out storage that the next lookup may overwrite, so the ids are copied at
    // once. A missing account becomes uid 0, which SetUp rejects before a case can run as root by
    // mistake.
    const struct passwd* entry = ::getpwnam(name);
    return entry ? Account {entry->pw_uid, entry->pw_gid} : Account {};
}

// Picks the account in SetUp: "daemon" for privateGroup, "nobody" for sharedGroup. The choice
// decides whether a group write bit lets somebody else in.
enum class User { privateGroup, sharedGroup };

// The scratch tree of one case and the account it acts as.
struct Layout {
    QString root;
    Account user;

    // An absolute path comes back unchanged, a relative one lands below root.
    QString path(const QString& relative) const { return QDir(root).filePath(relative); }

    // Takes lchown so that a link itself changes hands and not the file it points to. The explicit
    // chmod makes the mode independent of the umask. A failed ASSERT here leaves only this helper,
    // so the case runs on but is marked as failed.
    void setOwner(const QString& relative, uid_t owner, gid_t group, mode_t mode) const
    {
        const QByteArray name = QFile::encodeName(path(relative));
        ASSERT_EQ(::lchown(name.constData(), owner, group), 0) << name.constData();
        // chmod follows links. Without this check link(), which passes mode 0, would strip the
        // target of its mode bits, and in one case that target is /etc/os-release.
        if (!QFileInfo(path(relative)).isSymLink()) {
            ASSERT_EQ(::chmod(name.constData(), mode), 0) << name.constData();
        }
    }
    // Only the last folder of the path gets the owner and mode; parents that mkpath creates stay
    // with root. mkpath also succeeds on a folder that exists, so a case can hand over "w1" after
    // SetUp made it.
    void folder(const QString& relative, uid_t owner, gid_t group, mode_t mode) const
    {
        ASSERT_TRUE(QDir().mkpath(path(relative)));
        setOwner(relative, owner, group, mode);
    }
    void file(const QString& relative, const QByteArray& content, uid_t owner, gid_t group, mode_t mode) const
    {
        test::writeFile(path(relative), content);
        setOwner(relative, owner, group, mode);
    }
    // The target is stored as given, so a relative one resolves from the folder of the link, not
    // from root.
    void link(const QString& relative, const QString& target, uid_t owner) const
    {
        ASSERT_TRUE(QFile::link(target, path(relative)));
        setOwner(relative, owner, user.gid, 0);
    }
    // The user's own folder ~/.tarnwick (0755), and a file of theirs holding a setting.
    void ownFolder() const { folder(u"home/.tarnwick"_s, user.uid, user.gid, 0755); }
    // With mode 0600 the file itself gives no ground for refusal, which leaves the outcome to its
    // folder or to the link.
    void ownFile(const QString& relative) const { file(relative, planted, user.uid, user.gid, 0600); }

    // Has to match the planted map in ReadsOnlyWhatNobodyElseCanHaveWritten, key and value.
    static constexpr const char* planted = "TARNWICK_API_BASE_URL=https://planted.example\n";
};

// Both refused and passedOver yield no values; they differ in that a refusal also carries an error
// to show.
enum class Outcome { read, refused, passedOver };

// One row: the account, a function that builds the tree, and what loading must give. SetUp calls
// make before the test body loads anything.
struct TrustCase {
    const char* name;
    User user;
    // A plain function pointer, so the lambdas in the table can't capture and take everything from
    // the layout.
    void (*make)(const Layout& layout);
    Outcome outcome;
    // For refused: the error, with ROOT for the scratch tree.
    const char* refusal = "";
};

// Rows mostly differ from an accepted layout in one point, such as an owner, a group or a write
// bit, so that the expected message shows which check refused it.
const TrustCase trustCases[] = {
    {"private group 0664 in 0775", User::privateGroup,
        [](const Layout& at) {
            // Folder and file are both group writable, yet the group is the user's own and has no
            // other member, so nobody else gains access.
            at.folder(u"home/.tarnwick"_s, at.user.uid, at.user.gid, 0775);
            at.file(u"home/.tarnwick/.env.local"_s, Layout::planted, at.user.uid, at.user.gid, 0664);
        },
        Outcome::read},
    {"folder of a group with other members", User::sharedGroup,
        [](const Layout& at) {
            // The same modes as in the row before, with an account whose group is shared. The file
            // is group writable too, but the message names the folder, so the folder's fault is
            // the one reported when both apply.
            at.folder(u"home/.tarnwick"_s, at.user.uid, at.user.gid, 0775);
            at.file(u"home/.tarnwick/.env.local"_s, Layout::planted, at.user.uid, at.user.gid, 0664);
        },
        Outcome::refused,
        "Tarnwick did not read ~/.tarnwick/.env.local: its folder is writable by other users. Run chmod go-w "
        "~/.tarnwick"},
    {"file of a group with other members", User::sharedGroup,
        [](const Layout& at) {
            // The folder is 0755 here and gives no cause, which leaves the group bit of the 0664
            // file to decide.
            at.ownFolder();
            at.file(u"home/.tarnwick/.env.local"_s, Layout::planted, at.user.uid, at.user.gid, 0664);
        },
        Outcome::refused,
        "Tarnwick did not read ~/.tarnwick/.env.local: it is writable by other users. Run chmod go-w "
        "~/.tarnwick/.env.local"},
    {"file of another group", User::privateGroup,
        [](const Layout& at) {
            at.ownFolder();
            // The user owns the file, but its group is 4242. That group has no members, and the
            // write bit still counts: the exception covers the user's own group, not a group that
            // happens to be empty.
            at.file(u"home/.tarnwick/.env.local"_s, Layout::planted, at.user.uid, stranger, 0664);
        },
        Outcome::refused,
        "Tarnwick did not read ~/.tarnwick/.env.local: it is writable by other users. Run chmod go-w "
        "~/.tarnwick/.env.local"},
    {"link in the own folder to an own file", User::privateGroup,
        [](const Layout& at) {
            at.ownFolder();
            at.ownFile(u"home/mine/settings.env"_s);
            // The target is relative to ~/.tarnwick, so "../mine/settings.env" leads to
            // home/mine/settings.env.
            at.link(u"home/.tarnwick/.env.local"_s, u"../mine/settings.env"_s, at.user.uid);
        },
        Outcome::read},
    {"link in an other-writable folder", User::privateGroup,
        [](const Layout& at) {
            at.ownFile(u"home/mine/settings.env"_s);
            // "w1" is the topmost of the folders above the current one, w1/w2/w3/w4/w5, so the
            // search has to climb to it. Root owns it, so the user couldn't chmod it, and the
            // message advises removal instead.
            at.folder(u"w1"_s, 0, 0, 0777);
            at.link(u"w1/.env.local"_s, at.path(u"home/mine/settings.env"_s), at.user.uid);
        },
        Outcome::refused,
        "Tarnwick did not read ROOT/w1/.env.local: its folder is writable by other users. Remove it, or set "
        "TARNWICK_ENV_FILE to a file of your own"},
    {"link in a foreign folder", User::privateGroup,
        [](const Layout& at) {
            at.ownFile(u"home/mine/settings.env"_s);
            // No write bit for others is set, but the owner of a folder can replace what is in it.
            // The target is the user's own file, which doesn't make up for that.
            at.folder(u"w1"_s, stranger, stranger, 0755);
            at.link(u"w1/.env.local"_s, at.path(u"home/mine/settings.env"_s), stranger);
        },
        Outcome::refused,
        "Tarnwick did not read ROOT/w1/.env.local: its folder belongs to another user. Remove it, or set "
        "TARNWICK_ENV_FILE to a file of your own"},
    {"foreign link in the own folder", User::privateGroup,
        [](const Layout& at) {
            at.ownFolder();
            at.ownFile(u"home/mine/settings.env"_s);
            // Folder and target both belong to the user, so the owner of the link alone decides.
            at.link(u"home/.tarnwick/.env.local"_s, at.path(u"home/mine/settings.env"_s), stranger);
        },
        Outcome::refused,
        "Tarnwick did not read ~/.tarnwick/.env.local: it is a link that belongs to another user. Remove it, or "
        "set TARNWICK_ENV_FILE to a file of your own"},
    {"link to a file in an other-writable folder", User::privateGroup,
        [](const Layout& at) {
            at.ownFolder();
            // A sticky folder in the manner of /tmp. The sticky bit doesn't lift the refusal, and
            // the folder is reached only through the link, so the place of the target is judged as
            // well as the place of the link.
            at.folder(u"shared"_s, 0, 0, 01777);
            at.ownFile(u"shared/settings.env"_s);
            at.link(u"home/.tarnwick/.env.local"_s, at.path(u"shared/settings.env"_s), at.user.uid);
        },
        Outcome::refused,
        "Tarnwick did not read ~/.tarnwick/.env.local: the folder of its link target ROOT/shared/settings.env is "
        "writable by other users. Remove it, or set TARNWICK_ENV_FILE to a file of your own"},
    {"file without a Tarnwick setting", User::privateGroup,
        [](const Layout& at) {
            at.ownFolder();
            // Well-formed lines with correct ownership, but no key of Tarnwick. Such a file must
            // neither supply values nor raise an error.
            at.file(u"home/.tarnwick/.env.local"_s, "NAME=\"Debian GNU/Linux\"\nID=debian\n", at.user.uid, at.user.gid,
                0600);
        },
        Outcome::passedOver},
    {"link to a system file without a Tarnwick setting", User::privateGroup,
        [](const Layout& at) {
            // A missing target would leave a dangling link, and the case would then pass without a
            // foreign file having been looked at.
            ASSERT_TRUE(QFileInfo::exists(u"/etc/os-release"_s));
            at.ownFolder();
            at.link(u"home/.tarnwick/.env.local"_s, u"/etc/os-release"_s, at.user.uid);
        },
        Outcome::passedOver},
};

using Map = QHash<QString, QString>;

// Builds one scratch tree per row and describes it twice: layout for the functions that plant
// files, env for the code under test.
class EnvFileTrust : public ::testing::TestWithParam<TrustCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Giving files to other uids needs root.
        ASSERT_EQ(::geteuid(), 0u) << "tests run as root (see the test session)";
        const Account user = accountNamed(GetParam().user == User::privateGroup ? "daemon" : "nobody");
        ASSERT_NE(user.uid, 0u) << "the account is missing";
        ASSERT_TRUE(QDir().mkpath(root.filePath(u"home"_s)));
        // Made before make() runs, so that a case can change the owner and mode of "w1" on the way
        // up from the current folder.
        ASSERT_TRUE(QDir().mkpath(root.filePath(u"w1/w2/w3/w4/w5"_s)));
        layout = Layout {root.path(), user};
        env.homePath = root.filePath(u"home"_s);
        env.currentPath = root.filePath(u"w1/w2/w3/w4/w5"_s);
        // The files are judged for this uid, although the process itself runs as root.
        env.userID = user.uid;
        // Comes last because the functions in the table use the paths and the account set above.
        GetParam().make(layout);
    }

    // The same search with a trusted file after every planted one, and without.
    EnvFile loadWithLaterFile()
    {
        // Set only here, so a load before this call finds no later file. The later file uses
        // another key, TARNWICK_BASE_URL, which shows in the result which of the two was read.
        env.resourcesPath = root.filePath(u"resources"_s);
        test::writeFile(root.filePath(u"resources/.env.local"_s), "TARNWICK_BASE_URL=https://later.example\n");
        return EnvFile::load(env);
    }

    QTemporaryDir root;
    Layout layout;
    ConfigEnvironment env;
};

TEST_P(EnvFileTrust, ReadsOnlyWhatNobodyElseCanHaveWritten)
{
    const Map planted {{u"TARNWICK_API_BASE_URL"_s, u"https://planted.example"_s}};
    const Map later {{u"TARNWICK_BASE_URL"_s, u"https://later.example"_s}};

    // Must run before loadWithLaterFile, which changes env for good.
    const EnvFile alone = EnvFile::load(env);
    const EnvFile followed = loadWithLaterFile();
    switch (GetParam().outcome) {
    case Outcome::read:
        EXPECT_EQ(alone.values, planted);
        // The later key is absent: the first file that applies ends the search, and files aren't
        // merged.
        EXPECT_EQ(followed.values, planted);
        EXPECT_FALSE(alone.refused) << alone.refused->text().toStdString();
        break;
    case Outcome::refused:
        EXPECT_EQ(alone.values, Map());
        // Stops the test here, since the next line dereferences the optional.
        ASSERT_TRUE(alone.refused);
        // The scratch folder has a new name in each run, hence the placeholder. Messages about
        // files in the home folder use "~" and contain no ROOT.
        EXPECT_EQ(alone.refused->text(), QString::fromUtf8(GetParam().refusal).replace(u"ROOT"_s, root.path()));
        EXPECT_EQ(followed.values, later) << "a later file that applies replaces it";
        // Once a later file applies, the earlier refusal is dropped.
        EXPECT_FALSE(followed.refused);
        break;
    case Outcome::passedOver:
        EXPECT_EQ(alone.values, Map());
        EXPECT_FALSE(alone.refused) << "a file without a setting is no refusal";
        EXPECT_EQ(followed.values, later) << "it must not end the search";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, EnvFileTrust, ::testing::ValuesIn(trustCases), test::CaseName());

// The configuration built from a refused file names it and keeps nothing of it.
TEST(EnvFileRefusal, ReachesTheConfiguration)
{
    QTemporaryDir root;
    ConfigEnvironment env;
    env.homePath = root.filePath(u"home"_s);
    env.currentPath = root.filePath(u"w1/w2/w3/w4/w5"_s);
    ASSERT_TRUE(QDir().mkpath(env.currentPath));
    const Layout at {root.path(), accountNamed("daemon")};
    env.userID = at.user.uid;
    // The folder is open to everybody while the file is 0600, so the advice expected below names
    // the folder.
    at.folder(u"home/.tarnwick"_s, at.user.uid, at.user.gid, 0777);
    at.file(u"home/.tarnwick/.env.local"_s, Layout::planted, at.user.uid, at.user.gid, 0600);
    // The environment supplies the same key as the refused file. The refusal must be reported even
    // so.
    env.variables.insert(u"TARNWICK_API_BASE_URL"_s, u"https://from-environment.example"_s);

    const AppConfig config = AppConfig::load(env);
    ASSERT_TRUE(config.refusedConfiguration);
    EXPECT_EQ(config.refusedConfiguration->path, u"~/.tarnwick/.env.local"_s);
    EXPECT_EQ(config.refusedConfiguration->fix, u"Run chmod go-w ~/.tarnwick"_s);
}

} // namespace
} // namespace tarnwick
