// Every "#include "<folder>/…"" under src/ points to its own layer or one below it, in the layer
// order that src/README.md lists.
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::PrintTo;

// Folder → layer, from the numbered lines of the README that start with folders in backticks.
QMap<QString, int> layersOf(const QByteArray& readme)
{
    static const QRegularExpression line(
        uR"(^(\d+)\.\s+((?:`[a-z0-9/]+`(?:,\s*)?)+))"_s, QRegularExpression::MultilineOption);
    static const QRegularExpression folder(u"`([a-z0-9/]+)`"_s);
    QMap<QString, int> layers;
    for (auto lines = line.globalMatch(QString::fromUtf8(readme)); lines.hasNext();) {
        const QRegularExpressionMatch entry = lines.next();
        for (auto folders = folder.globalMatch(entry.captured(2)); folders.hasNext();)
            layers.insert(folders.next().captured(1), entry.captured(1).toInt());
    }
    return layers;
}

struct Layer {
    QString folder;
    int rank = 0;
};

// The layer of a path below src/: that of the longest listed folder holding it.
std::optional<Layer> layerOf(const QMap<QString, int>& layers, const QString& path)
{
    std::optional<Layer> layer;
    for (auto folder = layers.cbegin(); folder != layers.cend(); ++folder) {
        if (path.startsWith(folder.key() + u'/') && (!layer || folder.key().size() > layer->folder.size()))
            layer = Layer {folder.key(), folder.value()};
    }
    return layer;
}

// What breaks the layering under `sourceRoot`, one "file:line: problem" each.
QStringList layeringViolations(const QString& sourceRoot)
{
    const QDir root(sourceRoot);
    const QMap<QString, int> layers = layersOf(test::readFile(root.filePath(u"README.md"_s)));
    static const QRegularExpression include(uR"re(^\s*#\s*include\s*"([^"]+/[^"]+)")re"_s);
    QStringList violations;
    QDirIterator files(sourceRoot, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = root.relativeFilePath(files.next());
        const std::optional<Layer> own = layerOf(layers, file);
        if (!own) {
            violations.append(file + u": its folder is not listed in src/README.md"_s);
            continue;
        }
        const QList<QByteArray> lines = test::readFile(root.filePath(file)).split('\n');
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const QRegularExpressionMatch match = include.match(QString::fromUtf8(lines[index]));
            if (!match.hasMatch())
                continue;
            const QString target = match.captured(1);
            const std::optional<Layer> used = layerOf(layers, target);
            const QString where = u"%1:%2: "_s.arg(file).arg(index + 1);
            if (!used)
                violations.append(where + target + u" is in no folder listed in src/README.md"_s);
            else if (used->rank > own->rank)
                violations.append(where + own->folder + u" includes "_s + target + u" of "_s + used->folder
                    + u", a layer above it"_s);
        }
    }
    violations.sort();
    return violations;
}

TEST(SourceLayering, TheReadmeListsTheLayersInOrder)
{
    const QMap<QString, int> layers = layersOf(test::readFile(QStringLiteral(TARNWICK_SOURCE_DIR "/README.md")));
    const QStringList order {u"support"_s, u"model"_s, u"platform/keychain"_s, u"backend"_s, u"chat"_s,
        u"platform/capture"_s, u"conversation"_s, u"app"_s};
    for (qsizetype index = 1; index < order.size(); ++index) {
        ASSERT_TRUE(layers.contains(order[index - 1]) && layers.contains(order[index])) << order[index].toStdString();
        EXPECT_LT(layers[order[index - 1]], layers[order[index]]) << order[index].toStdString();
    }
}

TEST(SourceLayering, EveryIncludePointsToItsOwnLayerOrBelow)
{
    const QStringList violations = layeringViolations(QStringLiteral(TARNWICK_SOURCE_DIR));
    EXPECT_TRUE(violations.isEmpty()) << violations.join(u'\n').toStdString();
}

struct IncludeCase {
    const char* name;
    const char* file;
    const char* included;
    bool allowed;
};

class PlantedIncludeTest : public testing::TestWithParam<IncludeCase> { };

// The check itself, on a small tree of its own.
TEST_P(PlantedIncludeTest, OnlyIncludesDownOrAcrossPass)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    test::writeFile(tree.filePath(u"README.md"_s),
        "1. `support` — low\n2. `model` — middle\n3. `platform/keychain`, `platform/autostart` — platform\n"
        "4. `chat` — high\n");
    test::writeFile(tree.filePath(QString::fromUtf8(GetParam().file)),
        "#pragma once\n\n#include <QString>\n#include \"" + QByteArray(GetParam().included) + "\"\n");
    const QStringList violations = layeringViolations(tree.path());
    EXPECT_EQ(violations.isEmpty(), GetParam().allowed) << violations.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Includes, PlantedIncludeTest,
    testing::Values(IncludeCase {"own folder", "model/A.h", "model/B.h", true},
        IncludeCase {"a lower layer", "chat/A.h", "support/B.h", true},
        IncludeCase {"a subfolder of a lower layer", "chat/view/A.h", "model/parts/B.h", true},
        IncludeCase {"the same layer", "platform/autostart/A.h", "platform/keychain/B.h", true},
        IncludeCase {"a higher layer", "model/A.h", "chat/B.h", false},
        IncludeCase {"a higher layer from a subfolder", "support/deep/A.cpp", "model/B.h", false},
        IncludeCase {"an unlisted folder", "model/A.h", "platform/tray/B.h", false},
        IncludeCase {"from an unlisted folder", "platform/tray/A.h", "support/B.h", false}),
    test::CaseName());

} // namespace
} // namespace tarnwick
