#pragma once

#include "app/update/UpdateCheck.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QMessageBox;

namespace tarnwick {

// What the user is told about one check.
struct UpdateCheckMessage {
    QString text;
    QString informativeText;
    std::optional<QUrl> downloadPage; // offered with a "Download" button

    friend bool operator==(const UpdateCheckMessage&, const UpdateCheckMessage&) = default;
};

UpdateCheckMessage updateCheckMessage(const UpdateCheckResult& result, const QString& installedVersion);

// A message box for `message` that deletes itself when closed; its "Download" button hands the
// page to `openURL`.
QMessageBox* makeUpdateCheckMessageBox(const UpdateCheckMessage& message, std::function<void(const QUrl&)> openURL);

} // namespace tarnwick
