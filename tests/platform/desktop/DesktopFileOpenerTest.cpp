#include "platform/desktop/DesktopFileOpener.h"
#include "platform/desktop/DesktopColourScheme.h"
#include "platform/desktop/DesktopMotionPreference.h"
#include "platform/desktop/RunnableFile.h"
#include "support/BusStandIns.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::PrintTo;

// A file manager on the test session's bus, on a connection of its own like another process.
class FileManagerStandIn final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One entry per call, each holding the URIs of that call.
    QList<QStringList> shownItems;

public Q_SLOTS:
    // Name and parameters form the D-Bus method that callers look up, so the unused second string
    // has to stay.
    void ShowItems(const QStringList& uris, const QString&) { shownItems.append(uris); }
};

using ::test::BusService;
using ::test::SettingsPortalStandIn;

QString uniqueName(const char* role)
{
    return ::test::uniqueBusName(role);
}

class Opener : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            // Skipping in SetUp also skips the test body, so a machine without a session bus
            // reports no failure.
            GTEST_SKIP() << "no session bus";
        }
    }

    // Creates the file in the temporary folder and returns its path. Empty permissions leave the
    // defaults in place; others are set after closing, when the contents are written. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    QString file(const QString& name, const QByteArray& contents, QFile::Permissions permissions = {})
    {
        const QString path = m_folder.filePath(name);
        QFile created(path);
        EXPECT_TRUE(created.open(QIODevice::WriteOnly));
        created.write(contents);
        created.close();
        if (permissions) {
            EXPECT_TRUE(QFile::setPermissions(path, permissions));
        }
        return path;
    }

    // The callback records the URL in the fixture and reports success, so nothing is launched.
    // Tests use the returned opener as a temporary that is gone at the end of the statement; a
    // later reply may therefore still call the callback, which relies on the fixture and not on
    // the opener.
    DesktopFileOpener opener()
    {
        return DesktopFileOpener(
            [this](const QUrl& url) {
                m_opened.append(url);
                return true;
            },
            QDBusConnection::sessionBus(), uniqueName("FileManager1"));
    }

    QTemporaryDir m_folder;
    QList<QUrl> m_opened;
};

TEST_F(Opener, OpensAnOrdinaryFileWithItsApplication)
{
    const QString path = file(u"notes.txt"_s, "notes");
    opener().open(QUrl::fromLocalFile(path));
    // Checked without waiting: an ordinary file must reach the callback before open returns.
    EXPECT_EQ(m_opened, QList<QUrl> {QUrl::fromLocalFile(path)});
}

TEST_F(Opener, ShowsItemsThroughTheFileManager)
{
    FileManagerStandIn fileManager;
    BusService service(uniqueName("FileManager1"), u"/org/freedesktop/FileManager1"_s, fileManager);
    ASSERT_TRUE(service.registered());
    // The space in the name makes the encoding visible, as it must arrive as %20 in the URI.
    const QString path = file(u"a picture (1).png"_s, "png");
    opener().showInFolder(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QTest::qWaitFor([&fileManager] { return !fileManager.shownItems.isEmpty(); }, 10'000));
    EXPECT_EQ(
        fileManager.shownItems.constFirst(), QStringList {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    // Leaves time for a mistaken fallback to show up, since the folder must not open as well once
    // the file manager has been called.
    QTest::qWait(50);
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(Opener, OpensTheFolderWhenNoFileManagerAnswers)
{
    // The test means something only while nobody owns the name; then the folder itself is opened
    // instead.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(uniqueName("FileManager1")));
    const QString path = file(u"notes.txt"_s, "notes");
    opener().showInFolder(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_opened.isEmpty(); }, 10'000));
    EXPECT_EQ(m_opened, QList<QUrl> {QUrl::fromLocalFile(m_folder.path())});
}

// A file to create and whether isRunnableFile should say yes to it. Name, contents and permissions
// can each be the deciding part.
struct RunnableCase {
    const char* name;
    const char* filename;
    QByteArray contents;
    QFile::Permissions permissions;
    bool runnable;
};

class NeverRuns : public Opener, public testing::WithParamInterface<RunnableCase> { };

TEST_P(NeverRuns, AFileTheDesktopWouldRunIsShownInItsFolder)
{
    const RunnableCase& testCase = GetParam();
    const QString path = file(QString::fromUtf8(testCase.filename), testCase.contents, testCase.permissions);
    EXPECT_EQ(isRunnableFile(path), testCase.runnable);
    opener().open(QUrl::fromLocalFile(path));
    // An ordinary file is opened at once, so this branch needs no wait. A runnable one goes the
    // way of showInFolder, whose fallback may take a while.
    if (!testCase.runnable) {
        EXPECT_EQ(m_opened, QList<QUrl> {QUrl::fromLocalFile(path)});
        return;
    }
    // No file manager on the test bus: the folder opens, never the file.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_opened.isEmpty(); }, 10'000));
    EXPECT_EQ(m_opened, QList<QUrl> {QUrl::fromLocalFile(m_folder.path())});
}

// Has no execute bit, so a case that uses it unchanged must be recognised by its name or contents.
constexpr QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

// The PDF shows that a single execute bit, even for others only, is enough. In the last case the
// literal is split after \x7f because the E would otherwise be read as another hex digit. The
// explicit length of 7 counts the bytes of both pieces, and 64 zero bytes follow.
INSTANTIATE_TEST_SUITE_P(Files, NeverRuns,
    testing::Values(RunnableCase {"Text", "notes.txt", "plain notes", readWrite, false},
        RunnableCase {"Picture", "shot.png", "\x89PNG\r\n\x1a\n", readWrite, false},
        RunnableCase {
            "DesktopEntry", "launcher.desktop", "[Desktop Entry]\nType=Application\nExec=true\n", readWrite, true},
        RunnableCase {"DesktopEntryUpperCase", "LAUNCHER.DESKTOP", "[Desktop Entry]\n", readWrite, true},
        RunnableCase {"ExecuteBitOnAnyName", "report.pdf", "%PDF-1.4", readWrite | QFile::ExeOther, true},
        RunnableCase {"ShellScriptByContent", "setup-tool", "#!/bin/sh\necho hi\n", readWrite, true},
        RunnableCase {"Program", "tool.bin",
            QByteArray("\x7f"
                       "ELF\x02\x01\x01",
                7)
                + QByteArray(64, '\0'),
            readWrite, true}),
    test::CaseName());

// The link's own name looks like a picture, so the answer has to come from the file it points to.
TEST_F(Opener, ALinkToADesktopEntryIsShownInItsFolder)
{
    const QString target = file(u"launcher.desktop"_s, "[Desktop Entry]\n");
    const QString link = m_folder.filePath(u"picture.png"_s);
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(isRunnableFile(link));
}

TEST_F(Opener, MotionFollowsTheSettingsPortal)
{
    SettingsPortalStandIn portal;
    portal.values.insert(u"org.gnome.desktop.interface enable-animations"_s, false);
    BusService service(uniqueName("Portal"), QString::fromUtf16(SettingsPortalStandIn::path), portal);
    ASSERT_TRUE(service.registered());
    DesktopMotionPreference preference(QDBusConnection::sessionBus(), uniqueName("Portal"));
    EXPECT_FALSE(preference.reducesMotion()) << "motion stays on until the portal answers";
    ASSERT_TRUE(QTest::qWaitFor([&preference] { return preference.reducesMotion(); }, 10'000));
    // The same preference object must follow this change without being created again.
    portal.change(u"org.gnome.desktop.interface"_s, u"enable-animations"_s, true);
    ASSERT_TRUE(QTest::qWaitFor([&preference] { return !preference.reducesMotion(); }, 10'000));
}

TEST_F(Opener, TheColourSchemeFollowsTheSettingsPortal)
{
    const QString appearance = u"org.freedesktop.appearance"_s;
    SettingsPortalStandIn portal;
    // In the portal's setting 1 stands for dark and 2 for light. The suffix keeps the value
    // unsigned, which is the type the portal uses on the bus.
    portal.values.insert(appearance + u" color-scheme"_s, 1U);
    BusService service(uniqueName("Portal"), QString::fromUtf16(SettingsPortalStandIn::path), portal);
    ASSERT_TRUE(service.registered());
    DesktopColourScheme scheme(QDBusConnection::sessionBus(), uniqueName("Portal"));
    EXPECT_EQ(scheme.scheme(), DesktopColourScheme::Scheme::noPreference) << "until the portal answers";
    ASSERT_TRUE(QTest::qWaitFor([&scheme] { return scheme.scheme() == DesktopColourScheme::Scheme::dark; }, 10'000));
    portal.change(appearance, u"color-scheme"_s, 2U);
    ASSERT_TRUE(QTest::qWaitFor([&scheme] { return scheme.scheme() == DesktopColourScheme::Scheme::light; }, 10'000));
    // A value outside the three the portal defines counts as no preference.
    portal.change(appearance, u"color-scheme"_s, 7U);
    ASSERT_TRUE(
        QTest::qWaitFor([&scheme] { return scheme.scheme() == DesktopColourScheme::Scheme::noPreference; }, 10'000));
}

TEST_F(Opener, MotionStaysOnWithoutAPortal)
{
    DesktopMotionPreference preference(QDBusConnection::sessionBus(), uniqueName("Portal"));
    // Gives a failed call time to come back, so that the default is checked after the error as
    // well as before it.
    QTest::qWait(100);
    EXPECT_FALSE(preference.reducesMotion());
}

} // namespace
} // namespace tarnwick

#include "DesktopFileOpenerTest.moc"
