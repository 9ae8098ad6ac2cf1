/*
 * Keeps one manager behind a guarded pointer, so that one deleted with its application object is
 * replaced when next asked for.
 */
#include "backend/SharedNetworkAccessManager.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace tarnwick {

QNetworkAccessManager& sharedNetworkAccessManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

} // namespace tarnwick
