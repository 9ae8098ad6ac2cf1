#include "model/EnvFile.h"

#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

using Map = QHash<QString, QString>;

struct ParseCase {
    const char* name;
    QString text;
    Map expected;
};

TEST(EnvFileParse, FollowsTheLineRules)
{
    const std::vector<ParseCase> cases {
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
    for (const ParseCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EnvFile::parse(row.text), row.expected);
    }
}

// A scratch tree whose working folder is deep enough that all five upward candidates stay inside it.
class EnvFileSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        env.homePath = path(u"home"_s);
        env.currentPath = path(u"w1/w2/w3/w4/w5"_s);
        ASSERT_TRUE(QDir().mkpath(env.currentPath));
    }

    QString path(const QString& relative) const { return root.filePath(relative); }

    QTemporaryDir root;
    ConfigEnvironment env;
};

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
    EXPECT_EQ(EnvFile::candidatePaths(env).at(1), path(u"data/Tarnwick/.env.local"_s));

    env.variables.insert(u"XDG_DATA_HOME"_s, u"relative/data"_s);
    EXPECT_EQ(EnvFile::candidatePaths(env).at(1), path(u"home/.local/share/Tarnwick/.env.local"_s));
}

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

TEST_F(EnvFileSearch, WorkspacePathAddsACandidateOnlyWhenItReadsAsText)
{
    env.resourcesPath = path(u"resources"_s);
    const QString workspaceFile = path(u"resources/workspace.path"_s);
    const qsizetype withoutWorkspace = EnvFile::candidatePaths(env).size();

    const std::vector<std::pair<const char*, QByteArray>> unusable {
        {"blank", "  \n\t"},
        {"not UTF-8", "/tmp/caf\xe9"},
        {"over 1 MiB", QByteArray(EnvFile::maximumFileSize + 1, 'a')},
    };
    for (const auto& [name, bytes] : unusable) {
        SCOPED_TRACE(name);
        test::writeFile(workspaceFile, bytes);
        EXPECT_EQ(EnvFile::candidatePaths(env).size(), withoutWorkspace);
    }
    QFile::remove(workspaceFile);
    test::makeFifo(workspaceFile);
    EXPECT_EQ(EnvFile::candidatePaths(env).size(), withoutWorkspace) << "a FIFO is never read";
}

TEST_F(EnvFileSearch, LoadsTheFirstExistingCandidate)
{
    test::writeFile(path(u"home/.tarnwick/.env.local"_s), "FROM=home\n");
    test::writeFile(path(u"w1/w2/w3/w4/w5/.env.local"_s), "FROM=cwd\n");
    test::writeFile(path(u"w1/.env.local"_s), "FROM=ancestor\n");
    env.variables.insert(u"TARNWICK_ENV_FILE"_s, path(u"missing.env"_s));
    EXPECT_EQ(EnvFile::load(env).values, (Map {{u"FROM"_s, u"home"_s}}))
        << "a missing explicit file lets the search go on";

    QFile::remove(path(u"home/.tarnwick/.env.local"_s));
    EXPECT_EQ(EnvFile::load(env).values, (Map {{u"FROM"_s, u"cwd"_s}}));

    QFile::remove(path(u"w1/w2/w3/w4/w5/.env.local"_s));
    EXPECT_EQ(EnvFile::load(env).values, (Map {{u"FROM"_s, u"ancestor"_s}}));

    QFile::remove(path(u"w1/.env.local"_s));
    EXPECT_TRUE(EnvFile::load(env).values.isEmpty()) << "no candidate exists";
}

TEST_F(EnvFileSearch, AnUnreadableFirstCandidateEndsTheSearchWithNothing)
{
    test::writeFile(path(u"home/.tarnwick/.env.local"_s), "FROM=home\n");
    const QString explicitPath = path(u"explicit.env"_s);
    env.variables.insert(u"TARNWICK_ENV_FILE"_s, explicitPath);

    const std::vector<std::pair<const char*, QByteArray>> unreadable {
        {"not UTF-8", "KEY=caf\xe9\n"},
        {"binary", QByteArray("\x00\xff\xfe\x80KEY=1\x00", 10)},
        {"over 1 MiB", "KEY=1\n" + QByteArray(EnvFile::maximumFileSize, '#')},
    };
    for (const auto& [name, bytes] : unreadable) {
        SCOPED_TRACE(name);
        test::writeFile(explicitPath, bytes);
        EXPECT_TRUE(EnvFile::load(env).values.isEmpty());
    }

    QFile::remove(explicitPath);
    test::makeFifo(explicitPath);
    EXPECT_TRUE(EnvFile::load(env).values.isEmpty()) << "a FIFO never blocks the search";

    QFile::remove(explicitPath);
    ASSERT_TRUE(QDir().mkpath(explicitPath));
    EXPECT_TRUE(EnvFile::load(env).values.isEmpty()) << "a directory exists but cannot be read";

    env.variables.insert(u"TARNWICK_ENV_FILE"_s, u"/dev/zero"_s);
    EXPECT_TRUE(EnvFile::load(env).values.isEmpty()) << "a device is never read";
}

TEST_F(EnvFileSearch, ReadsAFileOfExactlyTheLimit)
{
    QByteArray content = "KEY=1\n";
    content.append(QByteArray(EnvFile::maximumFileSize - content.size(), '#'));
    test::writeFile(path(u"home/.tarnwick/.env.local"_s), content);
    EXPECT_EQ(EnvFile::load(env).values, (Map {{u"KEY"_s, u"1"_s}}));
}

} // namespace
} // namespace tarnwick
