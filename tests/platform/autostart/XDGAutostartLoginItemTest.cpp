/*
 * Runs XDGAutostartLoginItem against folders inside a temporary directory and compares what it
 * reports with the desktop entries on disk. AutostartFolders supplies the paths and builds the
 * items; the tests either place entries themselves or let setEnabled write them, then look at both
 * isEnabled and the files. The parameterized suites cover program paths, refused control
 * characters and entry contents, while the rest cover how the user's entry and the system-wide one
 * interact and what happens when writing fails. Some checks start desktop-file-validate and gio,
 * so both have to be installed.
 */
#include "platform/autostart/XDGAutostartLoginItem.h"
#include "platform/autostart/LoginItemError.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// The line a desktop entry needs for a program path, as the Desktop Entry specification spells it:
// quoting with `"`, `` ` ``, `$` and `\` escaped, `%` doubled, then every backslash doubled again.
struct ExecCase {
    const char* name;
    QString path;
    QString execLine;
};

// The raw strings show the bytes as they stand in the file. In "dollar", quoting turns `$` into
// `\$` and the second pass doubles that backslash, giving `\\$HOME`; in "backslash", one backslash
// becomes two and then four. Line breaks, tabs and carriage returns end up as the two characters
// `\n`, `\t` and `\r`, with a single backslash. "percent alone" stays unquoted, as doubling `%`
// doesn't call for quotes.
const ExecCase execCases[] = {
    {"plain", u"/opt/tarnwick/bin/tarnwick"_s, u"Exec=/opt/tarnwick/bin/tarnwick"_s},
    {"space", u"/home/u/My Apps/tarnwick"_s, uR"(Exec="/home/u/My Apps/tarnwick")"_s},
    {"quote", uR"(/home/u/say "hi"/tarnwick)"_s, uR"(Exec="/home/u/say \\"hi\\"/tarnwick")"_s},
    {"dollar", u"/home/u/$HOME/tarnwick"_s, uR"(Exec="/home/u/\\$HOME/tarnwick")"_s},
    {"percent alone", u"/home/u/100%/tarnwick"_s, u"Exec=/home/u/100%%/tarnwick"_s},
    {"backslash", uR"(/home/u/back\slash/tarnwick)"_s, uR"(Exec="/home/u/back\\\\slash/tarnwick")"_s},
    {"backtick", u"/home/u/`id`/tarnwick"_s, uR"(Exec="/home/u/\\`id\\`/tarnwick")"_s},
    {"everything", uR"(/tmp/we ir"d $x %y \z/tarnwick)"_s, uR"(Exec="/tmp/we ir\\"d \\$x %%y \\\\z/tarnwick")"_s},
    {"line break and tab", u"/tmp/a\nb\tc/tarnwick"_s, uR"(Exec="/tmp/a\nb\tc/tarnwick")"_s},
    {"carriage return", u"/tmp/a\rb/tarnwick"_s, uR"(Exec="/tmp/a\rb/tarnwick")"_s},
    {"hash", u"/home/u/#1/tarnwick"_s, uR"(Exec="/home/u/#1/tarnwick")"_s},
    {"shell words", u"/opt/a;b|c&d<e>f~g*h?i(j)k'l/tarnwick"_s, uR"(Exec="/opt/a;b|c&d<e>f~g*h?i(j)k'l/tarnwick")"_s},
    {"equals and brackets", u"/opt/a=b[c]{d}/tarnwick"_s, u"Exec=/opt/a=b[c]{d}/tarnwick"_s},
    {"non-ASCII", u"/home/jürgen/Programme/tarnwick"_s, u"Exec=/home/jürgen/Programme/tarnwick"_s},
};

class AutostartFolders {
protected:
    QString userFolder() const { return root.filePath(u"config/autostart"_s); }
    QString systemFolder() const { return root.filePath(u"etc/xdg/autostart"_s); }
    QString userEntry() const { return userFolder() + u"/tarnwick.desktop"_s; }
    QString systemEntry() const { return systemFolder() + u"/tarnwick.desktop"_s; }

    // The first system folder is never created, so a lookup has to pass over a missing folder
    // before it reaches the one where tests put their entry.
    XDGAutostartLoginItem loginItem(const QString& executable = u"/usr/bin/tarnwick"_s) const
    {
        return {userFolder(), {root.filePath(u"missing/autostart"_s), systemFolder()}, executable};
    }

    // desktop-file-validate's complaints, empty when the file is valid.
    static QString validationErrors(const QString& path)
    {
        QProcess validate;
        validate.start(u"desktop-file-validate"_s, {path});
        // waitForFinished also returns false when the program can't be started, so a missing
        // validator fails the test instead of passing as "no complaints". ASSERT_TRUE can't be
        // used in a function that returns a value.
        EXPECT_TRUE(validate.waitForFinished(10000))
            << "desktop-file-validate (package desktop-file-utils) did not run";
        const QString output = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
        // The exit code means something only after a normal exit, hence both checks. Remarks
        // printed along with exit code 0 are dropped.
        return validate.exitCode() == 0 && validate.exitStatus() == QProcess::NormalExit ? QString() : output;
    }

    // GoogleTest builds a new fixture object for each test, so each gets its own folder, deleted
    // with the fixture, and entries can't leak from one test into the next.
    QTemporaryDir root;
};

class DesktopEntryExec : public ::testing::TestWithParam<ExecCase>, protected AutostartFolders { };

TEST_P(DesktopEntryExec, TheEntryQuotesThePathAndIsValid)
{
    XDGAutostartLoginItem item = loginItem(GetParam().path);
    item.setEnabled(true);

    // Whole lines are compared, so extra text before or after the expected Exec value fails the
    // test.
    const QStringList lines = QString::fromUtf8(test::readFile(userEntry())).split(u'\n');
    // The program learns that it was started at login.
    EXPECT_TRUE(lines.contains(GetParam().execLine + u" --at-login"_s)) << lines.join(u'\n').toStdString();
    EXPECT_EQ(validationErrors(userEntry()), QString());
    EXPECT_TRUE(item.isEnabled());

    // No system-wide entry exists here, so disabling deletes the user's file. With one in place
    // the file has to stay as a mask, see ASystemWideEntryIsMaskedAndUnmasked.
    item.setEnabled(false);
    EXPECT_FALSE(QFileInfo::exists(userEntry()));
    EXPECT_FALSE(item.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Paths, DesktopEntryExec, ::testing::ValuesIn(execCases), test::CaseName());

class ControlCharacterPath : public ::testing::TestWithParam<char16_t>, protected AutostartFolders { };

// The refusal has to come before anything is written: after the exception there is no entry on
// disk and the item still counts as disabled.
TEST_P(ControlCharacterPath, IsRefusedAndWritesNoEntry)
{
    const QString path = u"/tmp/a"_s + QChar(GetParam()) + u"b/tarnwick"_s;
    XDGAutostartLoginItem item = loginItem(path);
    EXPECT_THROW(item.setEnabled(true), LoginItemError);
    EXPECT_FALSE(QFileInfo::exists(userEntry()));
    EXPECT_FALSE(item.isEnabled());
}

// Tab, line feed and carriage return are missing here on purpose: they have an escape and are
// accepted, as execCases shows.
INSTANTIATE_TEST_SUITE_P(Characters, ControlCharacterPath, ::testing::Values(u'\x01', u'\x1b', u'\x7f', u'\x0b'));

class Autostart : public ::testing::Test, protected AutostartFolders { };

// GLib reads autostart entries for GNOME; its launcher runs exactly the program the entry names.
// (GLib's own check refuses program paths that contain `%`, so the table above covers that one.)
TEST_F(Autostart, ALauncherRunsTheProgramAtAnAwkwardPath)
{
    // Combines a space, a double quote, `$`, backticks and a backslash, so a mistake in either
    // escaping pass names a program that doesn't exist.
    const QString folder = root.filePath(uR"(we ir"d $x `y` \z)"_s);
    const QString program = folder + u"/tarnwick"_s;
    const QString marker = root.filePath(u"ran"_s);
    // The script writes `$0`, the path it was started by, into the marker file. Comparing that
    // with the program path shows that the path survived both escaping and the launcher's parsing.
    test::writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + QFile::encodeName(marker) + "'\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    loginItem(program).setEnabled(true);

    QProcess launcher;
    launcher.start(u"gio"_s, {u"launch"_s, userEntry()});
    ASSERT_TRUE(launcher.waitForFinished(10000));
    ASSERT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
    // gio can return before the launched program has done its work, so the marker is polled for up
    // to 100 times 50 ms, about five seconds.
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(50);
    EXPECT_EQ(QString::fromUtf8(test::readFile(marker)), program);
}

// Disabling what was never enabled must leave no trace, not even an empty autostart folder.
TEST_F(Autostart, NothingIsEnabledWithoutAnEntry)
{
    XDGAutostartLoginItem item = loginItem();
    EXPECT_FALSE(item.isEnabled());
    item.setEnabled(false);
    EXPECT_FALSE(QFileInfo::exists(userFolder()));
}

// The system-wide file isn't the user's to change, so disabling writes a user entry with
// Hidden=true that overrides it, and enabling replaces that mask with a normal entry.
TEST_F(Autostart, ASystemWideEntryIsMaskedAndUnmasked)
{
    test::writeFile(systemEntry(), "[Desktop Entry]\nType=Application\nName=Tarnwick\nExec=/usr/bin/tarnwick\n");
    XDGAutostartLoginItem item = loginItem();
    EXPECT_TRUE(item.isEnabled());

    item.setEnabled(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(QString::fromUtf8(test::readFile(userEntry())).split(u'\n').contains(u"Hidden=true"_s));
    EXPECT_EQ(validationErrors(userEntry()), QString());
    EXPECT_TRUE(QFileInfo::exists(systemEntry()));

    item.setEnabled(true);
    EXPECT_TRUE(item.isEnabled());
    // Stricter than the check for the mask: the word may not appear at all, so even Hidden=false
    // would fail.
    EXPECT_FALSE(QString::fromUtf8(test::readFile(userEntry())).contains(u"Hidden"_s));
}

// The content is raw bytes rather than a QString, so that a case can hold text that isn't valid
// UTF-8.
struct EntryCase {
    const char* name;
    QByteArray content;
    bool enabled;
};

class AutostartEntry : public ::testing::TestWithParam<EntryCase>, protected AutostartFolders { };

TEST_P(AutostartEntry, IsReadByItsDesktopEntryGroup)
{
    test::writeFile(userEntry(), GetParam().content);
    EXPECT_EQ(loginItem().isEnabled(), GetParam().enabled);
}

// Pins down how entries are read: spaces around `=` are allowed, 1 and 0 count as true and false,
// and keys count only inside the [Desktop Entry] group. A file without that group is not enabled,
// and an invalid byte in Name must not keep a later Hidden=true from being seen.
INSTANTIATE_TEST_SUITE_P(Contents, AutostartEntry,
    ::testing::Values(EntryCase {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\n", false},
        EntryCase {"hidden with spaces", "[Desktop Entry]\nHidden = true\n", false},
        EntryCase {"hidden false", "[Desktop Entry]\nHidden=false\n", true},
        EntryCase {"hidden as 1", "[Desktop Entry]\nHidden=1\n", false},
        EntryCase {"hidden as 0", "[Desktop Entry]\nHidden=0\n", true},
        EntryCase {"GNOME autostart off", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        EntryCase {"GNOME autostart off as 0", "[Desktop Entry]\nX-GNOME-Autostart-enabled=0\n", false},
        EntryCase {"GNOME autostart on", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
        EntryCase {
            "hidden in another group", "[Desktop Entry]\nType=Application\n[Desktop Action x]\nHidden=true\n", true},
        EntryCase {"commented out", "[Desktop Entry]\n# Hidden=true\n", true},
        EntryCase {"no entry group", "[Desktop Action x]\nExec=tarnwick\n", false},
        EntryCase {"not UTF-8", "[Desktop Entry]\nName=\xff\nHidden=true\n", false}),
    test::CaseName());

// Enabling is refused for such a path, but disabling has to go on working, or the user couldn't
// turn off the system-wide entry.
TEST_F(Autostart, AProgramAtAControlCharacterPathCanStillMaskTheSystemEntry)
{
    test::writeFile(systemEntry(), "[Desktop Entry]\nType=Application\nName=Tarnwick\nExec=/usr/bin/tarnwick\n");
    XDGAutostartLoginItem item = loginItem(u"/tmp/a\x01b/tarnwick"_s);
    item.setEnabled(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(validationErrors(userEntry()), QString());
}

// A new item is built for each step, so the result has to come from the files and not from state
// kept in an object.
TEST_F(Autostart, TheUsersEntryWinsOverTheSystemWideOne)
{
    test::writeFile(systemEntry(), "[Desktop Entry]\nType=Application\nName=Tarnwick\nExec=tarnwick\nHidden=true\n");
    EXPECT_FALSE(loginItem().isEnabled());
    loginItem().setEnabled(true);
    EXPECT_TRUE(loginItem().isEnabled());
}

TEST_F(Autostart, SpecialFilesAreNeverReadAndCanBeReplaced)
{
    // An ordinary open of a FIFO for reading blocks until a writer appears, and none ever does
    // here, so an attempt to read the entry would hang the test.
    test::makeFifo(userEntry());
    XDGAutostartLoginItem item = loginItem();
    EXPECT_FALSE(item.isEnabled());
    item.setEnabled(true);
    EXPECT_TRUE(item.isEnabled());
}

TEST_F(Autostart, AFolderUnderARegularFileCannotBeWritten)
{
    // With a regular file in place of the parent folder, creating the autostart folder fails for
    // root too, which a test based on permissions couldn't promise.
    test::writeFile(root.filePath(u"config"_s), "a file, not a folder");
    XDGAutostartLoginItem item = loginItem();
    try {
        item.setEnabled(true);
        FAIL() << "no error";
    } catch (const LoginItemError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(userFolder())) << error.what();
    }
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(Autostart, AnEntryThatCannotBeRemovedIsAnError)
{
    // A folder stands at the entry's own path, and the one inside keeps it from being empty, so it
    // can neither be removed like a file nor be replaced by one.
    ASSERT_TRUE(QDir().mkpath(userEntry() + u"/inside"_s));
    XDGAutostartLoginItem item = loginItem();
    EXPECT_FALSE(item.isEnabled());
    EXPECT_THROW(item.setEnabled(false), LoginItemError);
    EXPECT_THROW(item.setEnabled(true), LoginItemError);
}

TEST_F(Autostart, TheCurrentUsersFoldersComeFromTheXDGVariables)
{
    const test::ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(u"config"_s)));
    // The first folder in the list doesn't exist, so the system entry is found only if the search
    // goes on to the second. Both variables have to be set before forCurrentUser is called.
    const test::ScopedEnvironmentVariable configDirs(
        "XDG_CONFIG_DIRS", QFile::encodeName(root.filePath(u"nowhere"_s) + u':' + root.filePath(u"etc/xdg"_s)));
    test::writeFile(systemEntry(), "[Desktop Entry]\nType=Application\nName=Tarnwick\nExec=tarnwick\n");

    XDGAutostartLoginItem item = XDGAutostartLoginItem::forCurrentUser();
    EXPECT_EQ(item.userEntryPath(), userEntry());
    EXPECT_TRUE(item.isEnabled());
    item.setEnabled(false);
    EXPECT_TRUE(QFileInfo::exists(userEntry()));
    EXPECT_FALSE(item.isEnabled());
}

} // namespace
} // namespace tarnwick
