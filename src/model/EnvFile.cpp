/*
 * Finds the configuration file and parses it into keys and values. The search builds a list of
 * candidate paths in order of precedence and reads them in turn until one holds a setting; values
 * are never merged across files. Files that exist but cannot be used are logged, and the first of
 * them is reported in the result only if the whole search comes up empty. The set of paths already
 * warned about outlives a call and is shared by the process, so a mutex guards it.
 */
#include "model/EnvFile.h"

#include "model/ConfigKeys.h"
#include "model/ModelLog.h"
#include "support/RegularFile.h"
#include "support/TrustedFile.h"
#include "support/UTF8.h"

#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tarnwick {
namespace {

const QString envFileName = QStringLiteral(".env.local");

std::optional<QString> readText(const QString& path)
{
    if (std::optional<QByteArray> bytes = readRegularFile(path, EnvFile::maximumFileSize))
        return decodeUTF8(*bytes);
    return std::nullopt;
}

// The configuration is read at every send: each skipped file is named once per run.
void warnSkipped(const QString& path, const QString& reason)
{
    static QMutex mutex;
    static QSet<QString> named;
    const QMutexLocker locker(&mutex);
    // The path alone is the key, so a file skipped later for another reason is not logged again.
    if (!named.contains(path)) {
        named.insert(path);
        qCWarning(modelLog).noquote() << "Skipping the configuration file" << path << "because" << reason;
    }
}

QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && isBlank(text[begin]))
        ++begin;
    // Comparing with begin stops the scan on text that is all blanks, which then gives an empty
    // string.
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QString unquoted(const QString& value)
{
    // The length test keeps a lone quote from counting as both ends. One matching pair is removed
    // and nothing is unescaped.
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        return value.sliced(1, value.size() - 2);
    return value;
}

// Application Support stands for the XDG data folder: $XDG_DATA_HOME when it is absolute,
// else ~/.local/share.
std::optional<QString> dataHome(const ConfigEnvironment& env)
{
    const QString xdgDataHome = env.variables.value(QStringLiteral("XDG_DATA_HOME"));
    // An unset variable reads as an empty string, which is not absolute and so falls through to
    // the home folder.
    if (QDir::isAbsolutePath(xdgDataHome))
        return xdgDataHome;
    if (env.homePath.trimmed().isEmpty())
        return std::nullopt;
    return QDir(env.homePath).filePath(QStringLiteral(".local/share"));
}

QString parentDirectory(const QString& directory)
{
    const QString parent = QDir::cleanPath(directory + QStringLiteral("/.."));
    // cleanPath keeps ".." above the root; going up from the root stays there.
    return parent == u"/.." ? QStringLiteral("/") : parent;
}

QString resolved(const ConfigEnvironment& env, const QString& path)
{
    return QDir::isAbsolutePath(path) ? path : QDir(env.currentPath).filePath(path);
}

bool holdsTarnwickSetting(const QHash<QString, QString>& values)
{
    // A key with an empty value counts as well, so a bare "TARNWICK_BASE_URL=" ends the search.
    return std::any_of(configKeys::fileSettings.begin(), configKeys::fileSettings.end(),
        [&values](QLatin1String key) { return values.contains(key); });
}

} // namespace

QStringList EnvFile::candidatePaths(const ConfigEnvironment& env)
{
    QStringList paths;
    const QString explicitPath = env.variables.value(configKeys::envFile);
    if (!explicitPath.isEmpty())
        paths.append(resolved(env, explicitPath));
    if (!env.homePath.trimmed().isEmpty())
        paths.append(QDir(env.homePath).filePath(QStringLiteral(".tarnwick/") + envFileName));
    if (const std::optional<QString> data = dataHome(env))
        paths.append(QDir(*data).filePath(QStringLiteral("Tarnwick/") + envFileName));
    if (!env.currentPath.isEmpty()) {
        QString directory = env.currentPath;
        // Covers the working folder and four steps up. From "/a/b" that is /a/b, /a and then /
        // three times, since going up from the root stays there.
        for (int level = 0; level < 5; ++level) {
            paths.append(QDir(directory).filePath(envFileName));
            directory = parentDirectory(directory);
        }
    }
    if (env.resourcesPath) {
        const QDir resources(*env.resourcesPath);
        paths.append(resources.filePath(envFileName));
        if (const std::optional<QString> text = readText(resources.filePath(QStringLiteral("workspace.path")))) {
            // Trimming drops a closing line break, which would otherwise become part of the path.
            // A relative workspace is taken from the working folder, not from the resources
            // folder.
            const QString workspace = text->trimmed();
            if (!workspace.isEmpty())
                paths.append(QDir(resolved(env, workspace)).filePath(envFileName));
        }
    }
    return paths;
}

EnvFile EnvFile::load(const ConfigEnvironment& env)
{
    std::optional<RefusedConfiguration> refused;
    const auto refuse = [&refused, &env](const QString& path, const QString& reason, const QString& narrowable) {
        warnSkipped(path, reason);
        // Candidates come in order of precedence, so the refusal kept is that of the foremost
        // file.
        if (!refused)
            refused = RefusedConfiguration::of(path, reason, narrowable, env.homePath);
    };
    const QStringList paths = candidatePaths(env);
    for (const QString& path : paths) {
        const TrustedFileRead file = readTrustedFile(path, maximumFileSize, env.userID);
        if (file.outcome == TrustedFileRead::Outcome::missing)
            continue;
        if (file.outcome == TrustedFileRead::Outcome::refused) {
            refuse(path, file.reason, file.narrowable);
            continue;
        }
        const std::optional<QString> text = decodeUTF8(file.content);
        if (!text) {
            refuse(path, QStringLiteral("it is not UTF-8 text"), {});
            continue;
        }
        QHash<QString, QString> values = parse(*text);
        // Returning here drops any earlier refusal: it has been logged, but the settings found now
        // take over.
        if (holdsTarnwickSetting(values))
            return EnvFile {std::move(values), std::nullopt};
    }
    return EnvFile {{}, std::move(refused)};
}

QHash<QString, QString> EnvFile::parse(const QString& text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    QHash<QString, QString> values;
    const QStringList lines = text.split(lineBreaks, Qt::SkipEmptyParts);
    for (const QString& rawLine : lines) {
        QString line = trimmedSpacesAndTabs(rawLine);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Seven characters are "export" and its space. Further blanks are removed when the key is
        // trimmed.
        if (line.startsWith(QStringLiteral("export ")))
            line.remove(0, 7);
        // The first equals sign splits, so "K=a=b" gives the value "a=b".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = trimmedSpacesAndTabs(QStringView(line).first(equals));
        if (key.isEmpty())
            continue;
        // A repeated key keeps its last value. Quotes come off after the blanks around them, so
        // blanks inside them survive; a # after the value stays part of it.
        values.insert(key, unquoted(trimmedSpacesAndTabs(QStringView(line).sliced(equals + 1))));
    }
    return values;
}

} // namespace tarnwick
