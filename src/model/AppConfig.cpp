/*
 * Builds the configuration by laying the file's values over the environment's, then picking
 * settings by key, with a built-in address as the fallback.
 */
#include "model/AppConfig.h"

#include "model/ConfigKeys.h"
#include "model/EnvFile.h"
#include "model/TrimmedNonEmpty.h"

namespace tarnwick {
namespace {

// QUrl accepts almost any text; only an absolute http(s) address with a host can carry the
// backend's endpoints.
bool isUsableBaseURL(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

} // namespace

AppConfig AppConfig::load()
{
    return load(ConfigEnvironment::current());
}

AppConfig AppConfig::load(const ConfigEnvironment& env)
{
    EnvFile file = EnvFile::load(env);
    QHash<QString, QString> merged = env.variables;
    // Inserting replaces equal keys, so the file wins over the environment.
    merged.insert(file.values);

    const auto setting = [&merged](QLatin1String key) { return trimmedNonEmpty(merged.value(key)); };
    AppConfig config {defaultBaseURL(), {}, std::move(file.refused)};
    // The second key is read only when the first is missing or blank. A first value that is
    // present but unusable leads to the default address, not to the second key.
    std::optional<QString> baseURLText = setting(configKeys::apiBaseURL);
    if (!baseURLText)
        baseURLText = setting(configKeys::baseURL);
    if (baseURLText) {
        const QUrl url(*baseURLText, QUrl::StrictMode);
        if (isUsableBaseURL(url))
            config.tarnwickBaseURL = url;
    }
    config.developmentAccessToken = setting(configKeys::accessToken).value_or(QString());
    return config;
}

QUrl AppConfig::defaultBaseURL()
{
    return QUrl(QStringLiteral("http://127.0.0.1:8787"));
}

} // namespace tarnwick
