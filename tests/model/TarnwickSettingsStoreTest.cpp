/*
 * Saves and loads settings through real files in a temporary folder and checks what comes back
 * from good, odd and broken content. Most tests write a file by hand, load it through a new store
 * and compare the result with the defaults. A stored value that can't be used falls back to its
 * default, without harm to the other fields and without a change to the file. The Desktop folder
 * comes from an injected provider whose calls are counted, which shows when the store asks for it.
 * Later tests cover unusual files, the log, reuse of one reading, the change signal and the
 * default path.
 */
#include "model/TarnwickSettingsStore.h"

#include "support/CapturedLog.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// Nothing is created at this path, so loading must accept a folder without checking that it
// exists.
const QUrl desktop = QUrl::fromLocalFile(u"/injected/Desktop"_s);

// Gives each test its own folder and counters; the parameterised suites below derive from it.
class SettingsStore : public ::testing::Test {
protected:
    // QSettings caches parsed files per path and trusts an unchanged size and time stamp, so
    // every hand-written file gets a path of its own.
    QString freshPath() { return dir.filePath(u"settings-%1/Tarnwick.conf"_s.arg(++files)); }

    // Each call makes a new store without an earlier reading of its own. The provider captures the
    // fixture, so a store must not outlive the test.
    std::unique_ptr<TarnwickSettingsStore> storeAt(const QString& path)
    {
        return std::make_unique<TarnwickSettingsStore>(path, [this] {
            ++desktopCalls;
            return desktop;
        });
    }

    // The content must be on disk before the store is made and loads it.
    TarnwickSettings loadFrom(const QByteArray& content)
    {
        const QString path = freshPath();
        test::writeFile(path, content);
        return storeAt(path)->load();
    }

    QTemporaryDir dir;
    int files = 0;
    // Counts over all stores of one test, not per store.
    int desktopCalls = 0;
};

// What a load gives when nothing usable is stored. The folder has to be filled in, because a
// default-constructed settings object doesn't know the injected Desktop.
TarnwickSettings defaults()
{
    TarnwickSettings settings;
    settings.screenshotDirectory = desktop;
    return settings;
}

TEST_F(SettingsStore, WithoutAFileLoadsTheDefaults)
{
    const TarnwickSettings loaded = storeAt(freshPath())->load();
    EXPECT_EQ(loaded, defaults());
    EXPECT_EQ(loaded.captureHotKey.displayString(), u"Ctrl+Shift+2"_s);
    EXPECT_EQ(loaded.overlayHotKey.displayString(), u"Ctrl+Shift+Space"_s);
    EXPECT_EQ(loaded.chatFontSize, 13);
    EXPECT_EQ(desktopCalls, 1);
}

TEST_F(SettingsStore, SavesAndLoadsEveryField)
{
    TarnwickSettings settings;
    // Key code 0 is a real key and must not be taken for a missing value. The mask 0x1200 is
    // control with shift, 4608 in the file.
    settings.captureHotKey = {0, 0x1200};
    settings.overlayHotKey = {12, 0x1000};
    settings.assistantStyle = AssistantStyle::friendly;
    settings.defaultModel = TarnwickModel::gpt55;
    // Blanks at both ends, a comma, quotes, a backslash, comment signs, a typed-value prefix, a
    // section header and a line break: characters that have a meaning in the file format and must
    // come back as plain text.
    settings.customInstructions = u"  Be brief, use lists; \"quote\" \\ #hash @Variant(x) [General]\nsecond line  "_s;
    settings.responseFormatPreference = ResponseFormatPreference::preferParagraphs;
    settings.responseVerbosity = ResponseVerbosity::low;
    settings.reasoningEffort = ReasoningEffort::high;
    settings.screenshotDirectory = QUrl::fromLocalFile(u"/home/me/Screen shots, 2024"_s);
    settings.chatFontSize = 14.5;

    const QString path = freshPath();
    // Saved through one store and loaded through another, so the second can't answer from the
    // first one's reading.
    storeAt(path)->save(settings);
    EXPECT_EQ(storeAt(path)->load(), settings);
    EXPECT_EQ(desktopCalls, 0) << "the provider is asked only when no folder is stored";

    // Written as plain text in [General], so a later process reads the same values.
    const QByteArray written = test::readFile(path);
    for (const char* line : {"[General]", "captureHotKeyCode=0", "captureHotKeyModifiers=4608", "overlayHotKeyCode=12",
             "overlayHotKeyModifiers=4096", "assistantStyle=friendly", "defaultModel=gpt-5.5",
             "responseFormatPreference=preferParagraphs", "responseVerbosity=low", "reasoningEffort=high",
             "chatFontSize=14.5"})
        EXPECT_TRUE(written.contains(line)) << line << "\n" << written.toStdString();
    // QSettings hasn't seen this path, so its cache can't supply the values and the text must hold
    // them all.
    const QString copy = dir.filePath(u"copy.conf"_s);
    test::writeFile(copy, written);
    EXPECT_EQ(storeAt(copy)->load(), settings) << "read back from the text alone";
}

TEST_F(SettingsStore, SaveReplacesUnrecordableShortcutsWithTheDefaults)
{
    TarnwickSettings settings = defaults();
    settings.captureHotKey = {12, 0x100}; // Command-Q
    // Valid, and must survive although the other shortcut is replaced.
    settings.overlayHotKey = {0, 0x1200};
    settings.chatFontSize = 25;
    const QString path = freshPath();
    storeAt(path)->save(settings);

    const TarnwickSettings loaded = storeAt(path)->load();
    EXPECT_EQ(loaded.captureHotKey, TarnwickHotKey::defaultCapture());
    EXPECT_EQ(loaded.overlayHotKey, (TarnwickHotKey {0, 0x1200}));
    // 25 lies above the range of 12 to 20 and is moved to its end. A 25 found in a file is treated
    // differently and loads as the default, 13.
    EXPECT_EQ(loaded.chatFontSize, 20) << "saving clamps the font size";
    EXPECT_TRUE(test::readFile(path).contains("captureHotKeyCode=19\ncaptureHotKeyModifiers=768"));

    // NaN compares false with both ends of the range, so clamping can't bring it in; the default
    // is expected instead.
    settings.chatFontSize = std::nan("");
    storeAt(path)->save(settings);
    EXPECT_EQ(storeAt(path)->load().chatFontSize, 13);
}

// Lines of the file and the two shortcuts they must load as. A row that concerns one shortcut also
// checks that the other keeps its default.
struct HotKeyCase {
    const char* name;
    QByteArray lines;
    TarnwickHotKey capture;
    TarnwickHotKey overlay;
};

// The fixture is already a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class StoredShortcuts : public SettingsStore, public ::testing::WithParamInterface<HotKeyCase> { };

TEST_P(StoredShortcuts, LoadOnlyAsValidPairs)
{
    const TarnwickSettings loaded = loadFrom("[General]\n" + GetParam().lines);
    EXPECT_EQ(loaded.captureHotKey, GetParam().capture);
    EXPECT_EQ(loaded.overlayHotKey, GetParam().overlay);
}

// Code and modifiers count as a pair, so one bad half brings back the whole default. Overflow must
// not wrap: 4294967296 cut to 32 bits would be 0, which with 768 is a recordable shortcut. An
// unreadable number must not become 0 for the same reason. Quotes don't matter, so "1" and "768"
// load as {1, 0x300}.
std::vector<HotKeyCase> hotKeyCases()
{
    const TarnwickHotKey capture = TarnwickHotKey::defaultCapture();
    const TarnwickHotKey overlay = TarnwickHotKey::defaultOverlay();
    return {
        {"valid pairs",
            "captureHotKeyCode=0\ncaptureHotKeyModifiers=4608\noverlayHotKeyCode=12\n"
            "overlayHotKeyModifiers=4096\n",
            {0, 0x1200}, {12, 0x1000}},
        {"code without modifiers", "captureHotKeyCode=0\n", capture, overlay},
        {"modifiers without code", "overlayHotKeyModifiers=4608\n", capture, overlay},
        {"Command-Q is reserved", "captureHotKeyCode=12\ncaptureHotKeyModifiers=256\n", capture, overlay},
        {"no modifiers", "captureHotKeyCode=19\ncaptureHotKeyModifiers=0\n", capture, overlay},
        {"negative code", "captureHotKeyCode=-1\ncaptureHotKeyModifiers=768\n", capture, overlay},
        {"negative modifiers", "captureHotKeyCode=0\ncaptureHotKeyModifiers=-768\n", capture, overlay},
        {"code above 32 bits", "overlayHotKeyCode=4294967296\noverlayHotKeyModifiers=768\n", capture, overlay},
        {"modifiers above 32 bits", "overlayHotKeyCode=0\noverlayHotKeyModifiers=4294967808\n", capture, overlay},
        {"code above 16 bits", "overlayHotKeyCode=65536\noverlayHotKeyModifiers=768\n", capture, overlay},
        {"beyond 64 bits", "overlayHotKeyCode=99999999999999999999\noverlayHotKeyModifiers=768\n", capture, overlay},
        {"not a number is not 0", "captureHotKeyCode=abc\ncaptureHotKeyModifiers=768\n", capture, overlay},
        {"fraction", "captureHotKeyCode=1.0\ncaptureHotKeyModifiers=768\n", capture, overlay},
        {"hexadecimal", "captureHotKeyCode=0x1\ncaptureHotKeyModifiers=768\n", capture, overlay},
        {"empty", "captureHotKeyCode=\ncaptureHotKeyModifiers=768\n", capture, overlay},
        {"list", "captureHotKeyCode=1,2\ncaptureHotKeyModifiers=768\n", capture, overlay},
        {"typed variant", "captureHotKeyCode=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\ncaptureHotKeyModifiers=768\n",
            capture, overlay},
        {"byte array", "captureHotKeyCode=@ByteArray(1)\ncaptureHotKeyModifiers=768\n", capture, overlay},
        {"quoted number", "captureHotKeyCode=\"1\"\ncaptureHotKeyModifiers=\"768\"\n", {1, 0x300}, overlay},
    };
}

INSTANTIATE_TEST_SUITE_P(Lines, StoredShortcuts, ::testing::ValuesIn(hotKeyCases()), test::CaseName());

// Stored choices must match their text exactly; anything else gives the default of that one
// setting.
TEST_F(SettingsStore, StoredChoices)
{
    const auto load = [this](const QByteArray& line) { return loadFrom("[General]\n" + line + "\n"); };
    EXPECT_EQ(load("defaultModel=gpt-5.5").defaultModel, TarnwickModel::gpt55);
    EXPECT_EQ(load("defaultModel=gpt-5.4-mini").defaultModel, TarnwickModel::gpt54Mini);

    // The stored text for standard is "default", not the name of the enumerator.
    EXPECT_EQ(load("assistantStyle=default").assistantStyle, AssistantStyle::standard);
    EXPECT_EQ(load("assistantStyle=Default").assistantStyle, AssistantStyle::standard);
    EXPECT_EQ(load("assistantStyle=concise").assistantStyle, AssistantStyle::concise);
    EXPECT_EQ(
        load("responseFormatPreference=preferLists").responseFormatPreference, ResponseFormatPreference::preferLists);
    // The capital letter makes the text unknown, so the default, automatic, is loaded.
    EXPECT_EQ(
        load("responseFormatPreference=PreferLists").responseFormatPreference, ResponseFormatPreference::automatic);
    EXPECT_EQ(load("responseVerbosity=high").responseVerbosity, ResponseVerbosity::high);
    EXPECT_EQ(load("responseVerbosity=High").responseVerbosity, ResponseVerbosity::medium);
    EXPECT_EQ(load("reasoningEffort=low").reasoningEffort, ReasoningEffort::low);
    // A key with an empty value is treated like an unknown text.
    EXPECT_EQ(load("reasoningEffort=").reasoningEffort, ReasoningEffort::medium);
}

struct StoredLineCase {
    const char* name;
    QByteArray line;
};

// The default model is also the first one in the enum, so these rows hold texts close to "gpt-5.5"
// to show that a near match isn't enough.
class UnknownStoredModel : public SettingsStore, public ::testing::WithParamInterface<StoredLineCase> { };

TEST_P(UnknownStoredModel, LoadsAsTheDefaultModel)
{
    EXPECT_EQ(loadFrom("[General]\n" + GetParam().line + "\n").defaultModel, TarnwickModel::gpt54Mini);
}

// Without quotes the comma makes QSettings read a list, with quotes a single text; neither is the
// name of a model.
INSTANTIATE_TEST_SUITE_P(Lines, UnknownStoredModel,
    ::testing::Values(StoredLineCase {"otherCase", "defaultModel=GPT-5.5"},
        StoredLineCase {"otherModel", "defaultModel=other"},
        StoredLineCase {"quotedWithMore", "defaultModel=\"gpt-5.5, x\""},
        StoredLineCase {"list", "defaultModel=gpt-5.5, x"}, StoredLineCase {"variant", "defaultModel=@Variant(junk)"}),
    test::CaseName());

TEST_F(SettingsStore, StoredTexts)
{
    const auto load = [this](const QByteArray& line) { return loadFrom("[General]\n" + line + "\n"); };
    // Blanks around a folder are removed, the one inside the name stays.
    EXPECT_EQ(load("screenshotDirectory=\"  /tmp/shots dir  \"").screenshotDirectory,
        QUrl::fromLocalFile(u"/tmp/shots dir"_s));
    EXPECT_EQ(desktopCalls, 0) << "the Desktop is asked for only when no folder is stored";

    // Instructions are the user's own words and keep their outer blanks, unlike the folder.
    EXPECT_EQ(load("customInstructions=\"  keep me  \"").customInstructions, u"  keep me  "_s);
    EXPECT_EQ(load("customInstructions=\"a, b\"").customInstructions, u"a, b"_s);
    // An unquoted comma turns the value into a list. It isn't joined back together, so the
    // default, an empty text, is loaded.
    EXPECT_EQ(load("customInstructions=a, b").customInstructions, QString()) << "a list is the wrong type";
}

// A stored folder either loads as itself or, when it names no usable local folder, as the Desktop;
// whatever loads, saved and loaded again, stays the same.
struct FolderCase {
    const char* name;
    QByteArray stored; // the value as it stands in the file
    std::optional<QString> folder; // the folder it loads as; none for the Desktop
};

class StoredFolder : public SettingsStore, public ::testing::WithParamInterface<FolderCase> { };

TEST_P(StoredFolder, LoadsAsAUsableFolderAndSurvivesASave)
{
    const FolderCase& folderCase = GetParam();
    const TarnwickSettings loaded = loadFrom("[General]\nscreenshotDirectory=" + folderCase.stored + "\n");
    const QUrl expected = folderCase.folder ? QUrl::fromLocalFile(*folderCase.folder) : desktop;
    EXPECT_EQ(loaded.screenshotDirectory, expected);
    // The provider may be asked only when the stored folder is of no use.
    EXPECT_EQ(desktopCalls, folderCase.folder ? 0 : 1);

    // Saved to a second path, so the file checked below holds nothing of the hand-written one.
    const QString path = freshPath();
    storeAt(path)->save(loaded);
    EXPECT_EQ(storeAt(path)->load(), loaded);
    const QByteArray written = test::readFile(path);
    // Finds where the value begins. sizeof also counts the closing null character, hence the minus
    // one: 21 - 1 = 20 characters to skip.
    const qsizetype start = written.indexOf("screenshotDirectory=") + qsizetype(sizeof "screenshotDirectory=") - 1;
    // Compares the raw text up to the line end, so the path has to stand in the file as it is,
    // without quotes, escapes or a URL scheme.
    EXPECT_EQ(QString::fromUtf8(written.mid(start, written.indexOf('\n', start) - start)),
        folderCase.folder.value_or(desktop.toLocalFile()));
}

// Usable folders are absolute paths and are kept letter for letter, with trailing slashes and dot
// segments. Two slashes before a name are accepted, but two alone or three are not. "~" isn't
// expanded, and "%41" isn't decoded, as a URL would be. The escape \xff stands for the character
// U+00FF and loads, while the raw bytes FF FE aren't valid UTF-8 and give the Desktop.
INSTANTIATE_TEST_SUITE_P(OddValues, StoredFolder,
    ::testing::Values(FolderCase {"Root", "/", u"/"_s}, FolderCase {"TwoSlashes", "//", std::nullopt},
        FolderCase {"ThreeSlashes", "///", std::nullopt},
        FolderCase {"ThreeSlashesBeforeAPath", "///tmp/shots", std::nullopt},
        FolderCase {"TwoSlashesBeforeAName", "//server/share", u"//server/share"_s},
        FolderCase {"Relative", "shots/today", std::nullopt}, FolderCase {"Tilde", "~", std::nullopt},
        FolderCase {"TildePath", "~/Pictures", std::nullopt},
        FolderCase {"FileURLText", "file:///tmp/shots", std::nullopt},
        FolderCase {"TrailingSlash", "/tmp/shots/", u"/tmp/shots/"_s},
        FolderCase {"TrailingSlashes", "/tmp/shots//", u"/tmp/shots//"_s},
        FolderCase {"DotSegments", "/tmp/a/../b/./c", u"/tmp/a/../b/./c"_s},
        FolderCase {"URLCharacters", "/tmp/%41 b#c?d@e:f", u"/tmp/%41 b#c?d@e:f"_s},
        FolderCase {"UTF8", "/tmp/caf\xc3\xa9", u"/tmp/caf\u00e9"_s},
        FolderCase {"EscapedLatin1", "/tmp/\\xff", u"/tmp/\u00ff"_s},
        FolderCase {"NonUTF8Bytes", "/tmp/\xff\xfe", std::nullopt},
        FolderCase {"QuotedNonUTF8Bytes", "\"/tmp/\xff\xfe\"", std::nullopt},
        FolderCase {"QuotedBlank", "\"   \"", std::nullopt}, FolderCase {"Empty", "", std::nullopt},
        FolderCase {"List", "/a,/b", std::nullopt}, FolderCase {"ByteArray", "@ByteArray(/tmp)", std::nullopt}),
    test::CaseName());

// The value as it stands in the file and the size it must load as.
struct FontSizeCase {
    const char* name;
    QByteArray stored;
    double loaded;
};

class StoredFontSize : public SettingsStore, public ::testing::WithParamInterface<FontSizeCase> { };

TEST_P(StoredFontSize, LoadsWithinItsRangeOrAsTheDefault)
{
    EXPECT_EQ(loadFrom("[General]\nchatFontSize=" + GetParam().stored + "\n").chatFontSize, GetParam().loaded);
}

// Both ends of the range, 12 and 20, are included. A size outside it loads as 13 and not as the
// nearest end. Exponents are read as numbers: 1.6e1 is 16 and accepted, 1e1 is 10 and too small. A
// decimal comma makes a list, so "14,5" isn't read as 14.
INSTANTIATE_TEST_SUITE_P(Values, StoredFontSize,
    ::testing::Values(FontSizeCase {"fraction", "14.5", 14.5}, FontSizeCase {"smallest", "12", 12},
        FontSizeCase {"largest", "20", 20}, FontSizeCase {"tooLarge", "25", 13}, FontSizeCase {"tooSmall", "11.5", 13},
        FontSizeCase {"negative", "-14", 13}, FontSizeCase {"exponentTooSmall", "1e1", 13},
        FontSizeCase {"exponent", "1.6e1", 16}, FontSizeCase {"notANumber", "nan", 13},
        FontSizeCase {"infinity", "inf", 13}, FontSizeCase {"negativeInfinity", "-inf", 13},
        FontSizeCase {"word", "big", 13}, FontSizeCase {"decimalComma", "14,5", 13}, FontSizeCase {"empty", "", 13},
        FontSizeCase {"variant", "@Variant(\\0\\0\\0\\x6@,\\0\\0\\0\\0\\0\\0)", 13}),
    test::CaseName());

// Since 131 is odd, the sequence takes on all 256 byte values before it repeats, null bytes and
// line breaks included. It starts 7, 138, 13 and is the same in each run, so a failure can be
// reproduced.
QByteArray binaryNonsense()
{
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 131 + 7) % 256));
    return binary;
}

// Keys the store knows, with typed or cut-off values where plain text belongs, followed by a
// section header that isn't closed and lines without a key. The doubled backslashes put single
// ones into the file, where QSettings treats them as escapes.
const QByteArray junkVariants = "[General]\n"
                                "captureHotKeyCode=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10QDateTime\\xff\\xff)\n"
                                "captureHotKeyModifiers=@Variant(\n"
                                "overlayHotKeyCode=@Variant(\\0\\0\\0\\f\\xff\\xff\\xff\\xf0)\n"
                                "overlayHotKeyModifiers=@Variant(\\0\\0\\0\\x9\\0\\0\\0\\x2)\n"
                                "assistantStyle=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x10\\0c\\0o\\0n\\0c)\n"
                                "defaultModel=@Rect(1 2 3 4)\n"
                                "customInstructions=@Variant(\\xff\\xff\\xff\\xff)\n"
                                "chatFontSize=@Size(14 14)\n"
                                "screenshotDirectory=@ByteArray(\\0\\0)\n"
                                "[General\n=\n==\n\\\\\\\n";

struct NonsenseCase {
    const char* name;
    QByteArray content;
};

class NonsenseFile : public SettingsStore, public ::testing::WithParamInterface<NonsenseCase> { };

TEST_P(NonsenseFile, LoadsTheDefaultsAndStaysUntouched)
{
    const QString path = freshPath();
    test::writeFile(path, GetParam().content);
    // Compares the whole object, so one field that took something from the nonsense fails the
    // test.
    EXPECT_EQ(storeAt(path)->load(), defaults());
    EXPECT_EQ(test::readFile(path), GetParam().content) << "loading never repairs the file";
}

// The last row starts with a null byte, so its length, 5, is passed; a plain literal would end
// there and be empty. In "lists" the single numbers and words would be valid, and only the commas
// spoil them.
INSTANTIATE_TEST_SUITE_P(Contents, NonsenseFile,
    ::testing::Values(NonsenseCase {"binary", binaryNonsense()}, NonsenseCase {"junk variants", junkVariants},
        NonsenseCase {"lists",
            "[General]\ncaptureHotKeyCode=19, 20\ncaptureHotKeyModifiers=768,\n"
            "assistantStyle=concise,\nresponseVerbosity=high, low\nchatFontSize=14, 15\n"},
        NonsenseCase {"no section", QByteArray("\x00\x01=\x02\n", 5)}),
    test::CaseName());

TEST_F(SettingsStore, OnlyASmallRegularFileIsReadOrWritten)
{
    TarnwickSettings changed = defaults();
    // Differs from the default of 13, so a load that read the file or a save that went through
    // would be noticed.
    changed.chatFontSize = 16;

    const QString huge = freshPath();
    // Starts with a valid size of 16 and is longer than the limit by the length of these first
    // lines. Expecting the defaults shows that the file is rejected as a whole and not read up to
    // the limit.
    const QByteArray hugeContent
        = "[General]\nchatFontSize=16\n;" + QByteArray(TarnwickSettingsStore::maximumFileSize, 'x');
    test::writeFile(huge, hugeContent);
    EXPECT_EQ(storeAt(huge)->load(), defaults());
    storeAt(huge)->save(changed);
    EXPECT_EQ(test::readFile(huge), hugeContent);

    // Opening a FIFO can block until the other end is opened, so the store has to look at the kind
    // of file first; otherwise this test would hang.
    const QString fifo = freshPath();
    test::makeFifo(fifo);
    EXPECT_EQ(storeAt(fifo)->load(), defaults());
    storeAt(fifo)->save(changed);
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the FIFO is left alone";

    // A folder stands where the settings file should be.
    const QString directory = freshPath();
    ASSERT_TRUE(QDir().mkpath(directory));
    EXPECT_EQ(storeAt(directory)->load(), defaults());
    storeAt(directory)->save(changed);
    EXPECT_TRUE(QFileInfo(directory).isDir());

    // A regular file takes the place of the parent folder, so the settings folder can't be
    // created. Saving must return normally, and loading gives the defaults.
    const QString blocker = dir.filePath(u"regular-file"_s);
    test::writeFile(blocker, "x");
    const QString underAFile = blocker + u"/Tarnwick.conf"_s;
    storeAt(underAFile)->save(changed);
    EXPECT_EQ(storeAt(underAFile)->load(), defaults());
}

TEST_F(SettingsStore, SettingsThatCannotBeSavedAreAWarningNamingTheFile)
{
    TarnwickSettings changed = defaults();
    // A text that is easy to find in the log, should a warning quote the settings.
    changed.customInstructions = u"private words"_s;
    const QString fifo = freshPath();
    test::makeFifo(fifo);
    const QString blocker = dir.filePath(u"regular-file"_s);
    test::writeFile(blocker, "x");
    const QString underAFile = blocker + u"/Tarnwick.conf"_s;

    // Must exist before the first save so that the warnings are caught.
    const test::CapturedLog log;
    storeAt(fifo)->save(changed);
    storeAt(underAFile)->save(changed);
    // This save works and must add no warning, which is why two are expected from three saves.
    storeAt(freshPath())->save(changed);
    const QStringList warnings = log.messages(u"tarnwick.model"_s);
    // Stops the test on another count, since the two entries are read by index below.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains(fifo)) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains(underAFile)) << warnings[1].toStdString();
    for (const QString& warning : warnings)
        EXPECT_FALSE(warning.contains(u"private"_s)) << "settings values stay out of the log";
}

TEST_F(SettingsStore, SaveCreatesTheFolderAndKeepsForeignKeys)
{
    const QString path = freshPath();
    // The unknown key must outlive a save, so saving has to change the file's own entries and not
    // write the file anew from the settings.
    test::writeFile(path, "[General]\nsomethingElse=kept\nchatFontSize=18\n");
    TarnwickSettings settings = storeAt(path)->load();
    EXPECT_EQ(settings.chatFontSize, 18);
    settings.chatFontSize = 19;
    storeAt(path)->save(settings);
    EXPECT_TRUE(test::readFile(path).contains("somethingElse=kept"));
    EXPECT_EQ(storeAt(path)->load().chatFontSize, 19);
}

TEST_F(SettingsStore, TheFileIsReadOncePerChangeOfTheStore)
{
    const QString path = freshPath();
    test::writeFile(path, "[General]\nchatFontSize=18\n");
    // One store is kept for the whole test, since the reading under test belongs to it.
    const auto store = storeAt(path);
    EXPECT_EQ(store->load().chatFontSize, 18);
    // Written behind the store's back (with another size, so QSettings reads it again): every
    // load hands out the reading made after the last change.
    test::writeFile(path, "[General]\nchatFontSize=15.5\n");
    EXPECT_EQ(store->load().chatFontSize, 18);
    EXPECT_EQ(desktopCalls, 1) << "the Desktop was asked once, for the one reading";
    // Makes the store drop its reading, so the next load goes back to the file.
    store->notifyDidChange();
    EXPECT_EQ(store->load().chatFontSize, 15.5);

    TarnwickSettings settings = store->load();
    settings.chatFontSize = 14;
    // Saving also replaces the old reading, and no notification is needed for that.
    store->save(settings);
    EXPECT_EQ(store->load().chatFontSize, 14) << "a save is read back at once";
}

TEST_F(SettingsStore, DidChangeIsPostedByWhoeverSaved)
{
    const auto store = storeAt(freshPath());
    // Declared after the store, so it is destroyed first and doesn't outlive the object it
    // watches.
    QSignalSpy spy(store.get(), &TarnwickSettingsStore::didChange);
    store->save(defaults());
    // The caller announces the change, so whoever saves must also call notifyDidChange or
    // listeners stay unaware.
    EXPECT_EQ(spy.count(), 0) << "saving posts nothing";
    store->notifyDidChange();
    EXPECT_EQ(spy.count(), 1);
}

TEST(SettingsStorePaths, SharedStoreUsesTheXDGConfigFolder)
{
    QTemporaryDir root;
    // Points HOME into the temporary folder, which keeps the test away from the real settings of
    // the account it runs under.
    const test::ScopedEnvironmentVariable home("HOME", root.filePath(u"home"_s).toUtf8());
    {
        // Without XDG_CONFIG_HOME the path falls back to ".config" below HOME. The inner block
        // ends this setting before the variable is set again below.
        const test::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(
            TarnwickSettingsStore::defaultSettingsFilePath(), root.filePath(u"home/.config/Tarnwick/Tarnwick.conf"_s));
    }
    const test::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", root.filePath(u"config"_s).toUtf8());
    EXPECT_EQ(TarnwickSettingsStore::defaultSettingsFilePath(), root.filePath(u"config/Tarnwick/Tarnwick.conf"_s));
    // Comes after both variables are set, because the path of the shared store has to agree with
    // the one the present environment gives.
    EXPECT_EQ(TarnwickSettingsStore::shared().settingsFilePath(), TarnwickSettingsStore::defaultSettingsFilePath());
    // Two calls must return the same object, so a change announced by one user of the store
    // reaches the others.
    EXPECT_EQ(&TarnwickSettingsStore::shared(), &TarnwickSettingsStore::shared());
}

} // namespace
} // namespace tarnwick
