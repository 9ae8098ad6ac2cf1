#pragma once

#include "model/ConfigEnvironment.h"
#include "model/RefusedConfiguration.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tarnwick {

// Where the backend lives and the development access token, read afresh on every load from the
// environment merged with the ".env.local" file.
struct AppConfig {
    QUrl tarnwickBaseURL;
    QString developmentAccessToken; // empty when none
    // A configuration file that was not trusted and not replaced by a later one: the values above
    // are not what the user configured, and nothing may be sent with them.
    std::optional<RefusedConfiguration> refusedConfiguration = std::nullopt;

    static AppConfig load();
    static AppConfig load(const ConfigEnvironment& env);

    static QUrl defaultBaseURL();
};

} // namespace tarnwick
