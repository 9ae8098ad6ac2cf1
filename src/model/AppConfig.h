#pragma once

#include "model/ConfigEnvironment.h"

#include <QString>
#include <QUrl>

namespace tarnwick {

// Where the backend lives and the development access token, read afresh on every load from the
// environment merged with the ".env.local" file.
struct AppConfig {
    QUrl tarnwickBaseURL;
    QString developmentAccessToken; // empty when none

    static AppConfig load();
    static AppConfig load(const ConfigEnvironment& env);

    static QUrl defaultBaseURL();
};

} // namespace tarnwick
