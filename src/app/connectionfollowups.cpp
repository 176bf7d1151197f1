/*
 * Runs delayed checks after a master connects, each on its own single-shot timer parented to this
 * object. When a timer fires, its handler looks up the current connection and master again. If
 * these have gone since the master connected, the handler logs or returns instead of using them.
 */
#include "connectionfollowups.h"

#include "configurationcommands.h"
#include "connection.h"
#include "connectionowner.h"
#include "firmwaredockfeed.h"
#include "hubroitem.h"
#include "settings.h"

#include <QDebug>
#include <QHeaderView>
#include <QTimer>

namespace {
// Shared by all instances; setPostConnectionDelay changes it for every later schedule() call.
int &postConnectionDelayMs()
{
    static int ms = 2000;
    return ms;
}
} // namespace

ConnectionFollowUps::ConnectionFollowUps(Scope scope, QObject *parent) : QObject(parent), scope(std::move(scope))
{
    connect(this->scope.connections, &ConnectionOwner::masterConnected, this, &ConnectionFollowUps::schedule);
}

void ConnectionFollowUps::setPostConnectionDelay(int ms)
{
    postConnectionDelayMs() = ms;
}

int ConnectionFollowUps::postConnectionDelay()
{
    return postConnectionDelayMs();
}

void ConnectionFollowUps::schedule(HubroItem *master)
{
    // The header read is queued only when the master reports a non-null normalized firmware
    // version.
    if (!master->firmwareVersion().normalized().isNull())
        QTimer::singleShot(1000, this, &ConnectionFollowUps::updateMK1Header);
    QTimer::singleShot(postConnectionDelay(), this, &ConnectionFollowUps::postConnectionCheck);
    if (master->supportsFeature(12))
        QTimer::singleShot(200, this, &ConnectionFollowUps::techRunCheck);
}

void ConnectionFollowUps::updateMK1Header()
{
    // Nothing about the master is captured at schedule time, so a closed link or master ends the
    // read here, with a log line.
    Connection *connection = scope.connections->current();
    if (!connection || !connection->interface()) {
        qDebug().noquote() << tr("Connection interface closed");
        return;
    }
    HubroItem *master = connection->master();
    if (!master) {
        qDebug().noquote() << tr("Device closed");
        return;
    }
    master->mk1HeaderRead();
}

void ConnectionFollowUps::postConnectionCheck()
{
    Connection *connection = scope.connections->current();
    // A master that went away during the delay gets no upload offer, configuration check or
    // sorting.
    if (!connection || !connection->master())
        return;
    scope.firmwareFeed->offerUpload();
    scope.configuration->checkConfiguration();
    // Both values are read as ints from the settings; the order is cast straight to Qt::SortOrder.
    scope.header->setSortIndicator(
        appSettings.value(QLatin1String(SettingsKey::SortColumn)).toInt(),
        Qt::SortOrder(appSettings.value(QLatin1String(SettingsKey::SortOrder)).toInt()));
}

void ConnectionFollowUps::techRunCheck()
{
    Connection *connection = scope.connections->current();
    HubroItem *master = connection ? connection->master() : nullptr;
    // Both a present master and the EnableTechrun setting, read as it is when the timer fires, are
    // needed.
    if (master && appSettings.value(QLatin1String(SettingsKey::EnableTechrun)).toBool())
        master->enableTechRun();
}
