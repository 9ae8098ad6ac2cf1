#include "model/AppConfig.h"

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
    QHash<QString, QString> merged = env.variables;
    merged.insert(EnvFile::load(env).values);

    const auto setting = [&merged](const QString& key) { return trimmedNonEmpty(merged.value(key)); };
    AppConfig config {defaultBaseURL(), {}};
    std::optional<QString> baseURLText = setting(QStringLiteral("TARNWICK_API_BASE_URL"));
    if (!baseURLText)
        baseURLText = setting(QStringLiteral("TARNWICK_BASE_URL"));
    if (baseURLText) {
        const QUrl url(*baseURLText, QUrl::StrictMode);
        if (isUsableBaseURL(url))
            config.tarnwickBaseURL = url;
    }
    config.developmentAccessToken = setting(QStringLiteral("TARNWICK_ACCESS_TOKEN")).value_or(QString());
    return config;
}

QUrl AppConfig::defaultBaseURL()
{
    return QUrl(QStringLiteral("http://127.0.0.1:8787"));
}

} // namespace tarnwick
