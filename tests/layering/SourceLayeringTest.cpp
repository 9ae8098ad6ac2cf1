// Every "#include "<folder>/…"" under src/ points to its own layer or one below it, in the layer
// order that src/README.md lists; inside a layer's folder whose README.md lists floors the same way
// (src/markdown, src/conversation), to its own floor or one below it.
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

// A layer's floors: the folders inside it, in the order its own README.md lists them.
struct Floors {
    QString folder;
    QMap<QString, int> ranks;

    // Whether `path` (below src/) lies in a subfolder of this layer's folder.
    bool holds(const QString& path) const
    {
        return path.startsWith(folder + u'/') && path.mid(folder.size() + 1).contains(u'/');
    }
    // The floor of such a path; none when it lies in no listed floor.
    std::optional<Layer> of(const QString& path) const
    {
        return holds(path) ? layerOf(ranks, path.mid(folder.size() + 1)) : std::nullopt;
    }
    QString readme() const { return u"src/%1/README.md"_s.arg(folder); }
};

// The floors of every layer whose folder lists them.
QMap<QString, Floors> floorsOf(const QDir& root, const QMap<QString, int>& layers)
{
    QMap<QString, Floors> floors;
    for (const QString& folder : layers.keys()) {
        const QString readme = root.filePath(folder + u"/README.md"_s);
        if (!QFile::exists(readme))
            continue;
        const QMap<QString, int> ranks = layersOf(test::readFile(readme));
        if (!ranks.isEmpty())
            floors.insert(folder, Floors {folder, ranks});
    }
    return floors;
}

// What breaks the order of floors when `file` includes `target`, both in one layer's folder.
std::optional<QString> floorViolation(const Floors& floors, const QString& file, const QString& target)
{
    const std::optional<Layer> own = floors.of(file);
    const std::optional<Layer> used = floors.of(target);
    if (!floors.holds(target) || !own)
        return std::nullopt;
    if (!used)
        return target + u" is in no folder listed in "_s + floors.readme();
    if (used->rank > own->rank)
        return own->folder + u" includes "_s + target + u" of "_s + used->folder + u", a floor above it"_s;
    return std::nullopt;
}

// What breaks the layering under `sourceRoot`, one "file:line: problem" each.
QStringList layeringViolations(const QString& sourceRoot)
{
    const QDir root(sourceRoot);
    const QMap<QString, int> layers = layersOf(test::readFile(root.filePath(u"README.md"_s)));
    const QMap<QString, Floors> floors = floorsOf(root, layers);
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
        const auto ownFloors = floors.constFind(own->folder);
        if (ownFloors != floors.cend() && ownFloors->holds(file) && !ownFloors->of(file)) {
            violations.append(file + u": its folder is not listed in "_s + ownFloors->readme());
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
            else if (used->folder == own->folder && ownFloors != floors.cend()) {
                if (const std::optional<QString> floor = floorViolation(*ownFloors, file, target))
                    violations.append(where + *floor);
            }
        }
    }
    violations.sort();
    return violations;
}

TEST(SourceLayering, TheReadmeListsTheLayersInOrder)
{
    const QMap<QString, int> layers = layersOf(test::readFile(QStringLiteral(TARNWICK_SOURCE_DIR "/README.md")));
    const QStringList order {u"support"_s, u"model"_s, u"platform/keychain"_s, u"backend"_s, u"chat"_s, u"markdown"_s,
        u"platform/capture"_s, u"conversation"_s, u"app"_s};
    for (qsizetype index = 1; index < order.size(); ++index) {
        ASSERT_TRUE(layers.contains(order[index - 1]) && layers.contains(order[index])) << order[index].toStdString();
        EXPECT_LT(layers[order[index - 1]], layers[order[index]]) << order[index].toStdString();
    }
}

// A README whose floors no longer read as a list would silently lift their checks.
TEST(SourceLayering, TheLayersWithFloorsListThem)
{
    const QDir root(QStringLiteral(TARNWICK_SOURCE_DIR));
    const QMap<QString, Floors> floors = floorsOf(root, layersOf(test::readFile(root.filePath(u"README.md"_s))));
    for (const QString& layer : {u"markdown"_s, u"conversation"_s})
        EXPECT_TRUE(floors.contains(layer)) << layer.toStdString();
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
        "4. `chat` — high\n5. `app` — top\n");
    test::writeFile(tree.filePath(u"app/README.md"_s), "1. `keys`, `icons` — low\n2. `views` — high\n");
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
        IncludeCase {"from an unlisted folder", "platform/tray/A.h", "support/B.h", false},
        IncludeCase {"a lower floor", "app/views/A.h", "app/keys/B.h", true},
        IncludeCase {"the same floor", "app/icons/A.cpp", "app/keys/B.h", true},
        IncludeCase {"a higher floor", "app/keys/A.cpp", "app/views/B.h", false},
        IncludeCase {"an unlisted floor", "app/views/A.h", "app/tools/B.h", false},
        IncludeCase {"from an unlisted floor", "app/tools/A.h", "support/B.h", false},
        IncludeCase {"a floor from another layer", "app/keys/A.h", "chat/views/B.h", true}),
    test::CaseName());

} // namespace
} // namespace tarnwick
