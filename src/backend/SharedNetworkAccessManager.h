#pragma once

class QNetworkAccessManager;

namespace tarnwick {

// The process-wide network access manager, made on first use on the main thread and owned by the
// application object.
QNetworkAccessManager& sharedNetworkAccessManager();

} // namespace tarnwick
