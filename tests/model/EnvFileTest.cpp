/*
 * Checks how settings are read from .env files: first the parsing of a text into keys and values,
 * then the list of paths where such a file may lie, and last the loading, which walks that list
 * until a file yields values. The search takes its home, working folder and variables from a
 * ConfigEnvironment, so each test can lay out its own tree in a temporary folder. Files that can't
 * be used, such as a FIFO, a directory or one over the size limit, must let the walk go on. Two
 * tables of such files drive the tests for the workspace path and for the env file itself.
 */
#include "model/EnvFile.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

using Map = QHash<QString, QString>;

// One text and the complete map it must give; a surplus key fails as much as a missing one.
struct ParseCase {
    const char* name;
    QString text;
    Map expected;
};

class EnvFileParse : public ::testing::TestWithParam<ParseCase> { };

TEST_P(EnvFileParse, FollowsTheLineRules)
{
    EXPECT_EQ(EnvFile::parse(GetParam().text), GetParam().expected);
}

// The rows fix the order of the steps. A line is trimmed of blanks and tabs, loses a leading
// "export" only if a blank follows, and splits at the first =; an empty key drops the line. One
// pair of matching quotes then comes off the value, which needs two characters: a lone quote
// stays, while '' becomes empty. Nothing inside is unescaped, and a # after a value belongs to the
// value.
std::vector<ParseCase> parseCases()
{
    return {
        {"plain", u"KEY=value"_s, {{u"KEY"_s, u"value"_s}}},
        {"export and one blank", u"export KEY=value"_s, {{u"KEY"_s, u"value"_s}}},
        {"export without blank", u"exportKEY=value"_s, {{u"exportKEY"_s, u"value"_s}}},
        {"export and two blanks", u"export  KEY=value"_s, {{u"KEY"_s, u"value"_s}}},
        {"export alone", u"export"_s, {}},
        {"export with empty key", u"export =value"_s, {}},
        {"indented comment", u"  # note"_s, {}},
        {"comment that looks like a pair", u"#KEY=value"_s, {}},
        {"blanks around =", u"KEY = value"_s, {{u"KEY"_s, u"value"_s}}},
        {"tabs trimmed", u"\t KEY\t=\t value \t"_s, {{u"KEY"_s, u"value"_s}}},
        {"other white space kept", u"KEY=\u00a0value"_s, {{u"KEY"_s, u"\u00a0value"_s}}},
        {"first = splits", u"KEY=a=b"_s, {{u"KEY"_s, u"a=b"_s}}},
        {"empty value", u"KEY="_s, {{u"KEY"_s, QString()}}},
        {"line starting with =", u"=value"_s, {}},
        {"line without =", u"just words"_s, {}},
        {"double quotes", u"KEY=\"quoted value\""_s, {{u"KEY"_s, u"quoted value"_s}}},
        {"single quotes", u"KEY='quoted'"_s, {{u"KEY"_s, u"quoted"_s}}},
        {"blanks inside quotes kept", u"KEY=\" a \""_s, {{u"KEY"_s, u" a "_s}}},
        {"mixed quotes kept", u"KEY=\"mixed'"_s, {{u"KEY"_s, u"\"mixed'"_s}}},
        {"lone quote", u"KEY=\""_s, {{u"KEY"_s, u"\""_s}}},
        {"two quotes", u"KEY=''"_s, {{u"KEY"_s, QString()}}},
        {"inner quotes kept", u"KEY=\"a\"b\""_s, {{u"KEY"_s, u"a\"b"_s}}},
        {"no escapes", u"KEY=\"a\\nb\""_s, {{u"KEY"_s, u"a\\nb"_s}}},
        {"trailing comment kept", u"KEY=value # note"_s, {{u"KEY"_s, u"value # note"_s}}},
        {"later line wins", u"KEY=first\nKEY=second"_s, {{u"KEY"_s, u"second"_s}}},
        {"keys are case-sensitive", u"key=a\nKEY=b"_s, {{u"key"_s, u"a"_s}, {u"KEY"_s, u"b"_s}}},
        {"CRLF", u"A=1\r\nB=2\r\n"_s, {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}}},
        {"CR", u"A=1\rB=2"_s, {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}}},
        {"other line breaks", u"A=1\vB=2\fC=3\u0085D=4\u2028E=5\u2029F=6"_s,
            {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}, {u"C"_s, u"3"_s}, {u"D"_s, u"4"_s}, {u"E"_s, u"5"_s},
                {u"F"_s, u"6"_s}}},
        {"empty lines vanish", u"\n\n  \nA=1\n\n"_s, {{u"A"_s, u"1"_s}}},
        {"empty text", QString(), {}},
    };
}

// GoogleTest takes only letters, digits and underscores in these names and refuses repeats, so
// rows such as "blanks around =" rely on test::CaseName for a usable name.
INSTANTIATE_TEST_SUITE_P(Lines, EnvFileParse, ::testing::ValuesIn(parseCases()), test::CaseName());

// A scratch tree whose working folder is deep enough that all five upward candidates stay inside it.
class EnvFileSearch : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a tree that
    // wasn't set up.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        env.homePath = path(u"home"_s);
        env.currentPath = path(u"w1/w2/w3/w4/w5"_s);
        ASSERT_TRUE(QDir().mkpath(env.currentPath));
    }

    // Only builds an absolute path below the scratch folder; nothing is created.
    QString path(const QString& relative) const { return root.filePath(relative); }

    // Removed with all its content when the fixture goes, and each test has its own fixture, so
    // files never carry over.
    QTemporaryDir root;
    ConfigEnvironment env;
};

// None of the listed .env.local files exists, so the list holds possible places and not findings.
// The working folder gives five entries, itself and four parents, which ends at w1. The path in
// workspace.path is written with blanks and line breaks around it, and they must come off.
TEST_F(EnvFileSearch, ListsTheCandidatesInOrder)
{
    env.variables.insert(u"TARNWICK_ENV_FILE"_s, path(u"explicit.env"_s));
    env.resourcesPath = path(u"resources"_s);
    test::writeFile(path(u"resources/workspace.path"_s), "\n  " + path(u"workspace"_s).toUtf8() + "  \n");

    const QStringList expected {
        path(u"explicit.env"_s),
        path(u"home/.tarnwick/.env.local"_s),
        path(u"home/.local/share/Tarnwick/.env.local"_s),
        path(u"w1/w2/w3/w4/w5/.env.local"_s),
        path(u"w1/w2/w3/w4/.env.local"_s),
        path(u"w1/w2/w3/.env.local"_s),
        path(u"w1/w2/.env.local"_s),
        path(u"w1/.env.local"_s),
        path(u"resources/.env.local"_s),
        path(u"workspace/.env.local"_s),
    };
    EXPECT_EQ(EnvFile::candidatePaths(env), expected);
}

TEST_F(EnvFileSearch, HonoursAnAbsoluteXDGDataHomeOnly)
{
    env.variables.insert(u"XDG_DATA_HOME"_s, path(u"data"_s));
    // Index 1 is the data folder because no explicit file is set here; with one, everything would
    // move down by one.
    EXPECT_EQ(EnvFile::candidatePaths(env).at(1), path(u"data/Tarnwick/.env.local"_s));

    // Replaces the value above. A relative path is ignored, and the default below the home folder
    // applies again.
    env.variables.insert(u"XDG_DATA_HOME"_s, u"relative/data"_s);
    EXPECT_EQ(EnvFile::candidatePaths(env).at(1), path(u"home/.local/share/Tarnwick/.env.local"_s));
}

// The blank home takes out both entries that depend on it, which leaves the explicit file and five
// steps up from the root. Repeated paths stay in the list.
TEST_F(EnvFileSearch, EdgesOfTheCandidateList)
{
    env.homePath = u"  "_s;
    env.currentPath = u"/"_s;
    env.variables.insert(u"TARNWICK_ENV_FILE"_s, u"relative.env"_s);
    const QString rootFile = u"/.env.local"_s;
    EXPECT_EQ(EnvFile::candidatePaths(env),
        (QStringList {u"/relative.env"_s, rootFile, rootFile, rootFile, rootFile, rootFile}))
        << "a blank home adds nothing; going up from the root stays there; a relative path is resolved";
}

// Puts something at a path; every one of them cannot be read as the text of a file.
struct UnreadableCase {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing and test::makeFifo
    // fits as it is.
    void (*make)(const QString& path);
};

// In the second row the byte E9 opens a longer UTF-8 sequence that never follows, so the text is
// invalid. The third is one byte over the limit.
const UnreadableCase unusableWorkspaceFiles[] = {
    {"blank", [](const QString& path) { test::writeFile(path, "  \n\t"); }},
    {"not UTF-8", [](const QString& path) { test::writeFile(path, "/tmp/caf\xe9"); }},
    {"over 1 MiB", [](const QString& path) { test::writeFile(path, QByteArray(EnvFile::maximumFileSize + 1, 'a')); }},
    // A FIFO is never read.
    {"FIFO", test::makeFifo},
};

// EnvFileSearch is already a Test, and TestWithParam would bring in a second one, so only the
// parameter interface is added.
class EnvFileWorkspacePath : public EnvFileSearch, public ::testing::WithParamInterface<UnreadableCase> { };

TEST_P(EnvFileWorkspacePath, AddsACandidateOnlyWhenItReadsAsText)
{
    env.resourcesPath = path(u"resources"_s);
    // Counted with the resources folder already set, so its own .env.local is in both counts and
    // only the workspace entry could make a difference.
    const qsizetype withoutWorkspace = EnvFile::candidatePaths(env).size();
    GetParam().make(path(u"resources/workspace.path"_s));
    EXPECT_EQ(EnvFile::candidatePaths(env).size(), withoutWorkspace);
}

INSTANTIATE_TEST_SUITE_P(Unusable, EnvFileWorkspacePath, ::testing::ValuesIn(unusableWorkspaceFiles), test::CaseName());

// Three files set the same key to different values, so the result tells which one was used. They
// are removed from the highest rank down, and each removal must bring up the next.
TEST_F(EnvFileSearch, LoadsTheFirstExistingCandidate)
{
    test::writeFile(path(u"home/.tarnwick/.env.local"_s), "TARNWICK_BASE_URL=home\n");
    test::writeFile(path(u"w1/w2/w3/w4/w5/.env.local"_s), "TARNWICK_BASE_URL=cwd\n");
    test::writeFile(path(u"w1/.env.local"_s), "TARNWICK_BASE_URL=ancestor\n");
    env.variables.insert(u"TARNWICK_ENV_FILE"_s, path(u"missing.env"_s));
    EXPECT_EQ(EnvFile::load(env).values, (Map {{u"TARNWICK_BASE_URL"_s, u"home"_s}}))
        << "a missing explicit file lets the search go on";

    QFile::remove(path(u"home/.tarnwick/.env.local"_s));
    EXPECT_EQ(EnvFile::load(env).values, (Map {{u"TARNWICK_BASE_URL"_s, u"cwd"_s}}));

    QFile::remove(path(u"w1/w2/w3/w4/w5/.env.local"_s));
    EXPECT_EQ(EnvFile::load(env).values, (Map {{u"TARNWICK_BASE_URL"_s, u"ancestor"_s}}));

    QFile::remove(path(u"w1/.env.local"_s));
    EXPECT_TRUE(EnvFile::load(env).values.isEmpty()) << "no candidate exists";
}

// Each entry must count as no usable file, even the last, which reads well but sets nothing. The
// binary row passes its length of 10, because the leading zero byte would otherwise end the string
// at once. The oversized row starts with a valid pair, so reading just its beginning would show up
// as a KEY.
const UnreadableCase unreadableEnvFiles[] = {
    {"not UTF-8", [](const QString& path) { test::writeFile(path, "KEY=caf\xe9\n"); }},
    {"binary", [](const QString& path) { test::writeFile(path, QByteArray("\x00\xff\xfe\x80KEY=1\x00", 10)); }},
    {"over 1 MiB",
        [](const QString& path) { test::writeFile(path, "KEY=1\n" + QByteArray(EnvFile::maximumFileSize, '#')); }},
    // A FIFO never blocks the search.
    {"FIFO", test::makeFifo},
    {"directory", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
    {"only comments", [](const QString& path) { test::writeFile(path, "# nothing set\n"); }},
};

class EnvFileUnreadableCandidate : public EnvFileSearch, public ::testing::WithParamInterface<UnreadableCase> { };

TEST_P(EnvFileUnreadableCandidate, LetsTheSearchGoOn)
{
    // Ranks right behind the explicit path, so its value appears only if the search moved past the
    // bad file.
    test::writeFile(path(u"home/.tarnwick/.env.local"_s), "TARNWICK_BASE_URL=home\n");
    const QString explicitPath = path(u"explicit.env"_s);
    env.variables.insert(u"TARNWICK_ENV_FILE"_s, explicitPath);
    GetParam().make(explicitPath);
    const EnvFile file = EnvFile::load(env);
    EXPECT_EQ(file.values, (Map {{u"TARNWICK_BASE_URL"_s, u"home"_s}}));
    EXPECT_FALSE(file.refused) << "a later file applies";
}

INSTANTIATE_TEST_SUITE_P(First, EnvFileUnreadableCandidate, ::testing::ValuesIn(unreadableEnvFiles), test::CaseName());

// /dev/zero never reaches an end and reports a size of 0, so a size check alone would let it
// through; the kind of file has to be checked before reading.
TEST_F(EnvFileSearch, ADeviceAsTheFirstCandidateIsNeverRead)
{
    test::writeFile(path(u"home/.tarnwick/.env.local"_s), "TARNWICK_BASE_URL=home\n");
    env.variables.insert(u"TARNWICK_ENV_FILE"_s, u"/dev/zero"_s);
    EXPECT_EQ(EnvFile::load(env).values, (Map {{u"TARNWICK_BASE_URL"_s, u"home"_s}}));
}

// The limit itself is still allowed. The pair takes 20 bytes, and # signs fill the rest as one
// long comment, so a single value comes out.
TEST_F(EnvFileSearch, ReadsAFileOfExactlyTheLimit)
{
    QByteArray content = "TARNWICK_BASE_URL=1\n";
    content.append(QByteArray(EnvFile::maximumFileSize - content.size(), '#'));
    test::writeFile(path(u"home/.tarnwick/.env.local"_s), content);
    EXPECT_EQ(EnvFile::load(env).values, (Map {{u"TARNWICK_BASE_URL"_s, u"1"_s}}));
}

} // namespace
} // namespace tarnwick
