#pragma once

#include <QString>
#include <QUrl>

namespace tarnwick {

// A browser sign-in challenge: the backend's identifier, passed back when waiting, and the page to
// open in the browser.
struct TarnwickLoginChallenge {
    QString id;
    QUrl loginURL;

    bool operator==(const TarnwickLoginChallenge&) const = default;
};

} // namespace tarnwick
