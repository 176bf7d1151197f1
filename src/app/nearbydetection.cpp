/*
 * Drives nearby-master detection from the checkable detect action, so one trigger either stops
 * detection or asks for it. The master's own start and stop signals, followed for each master that
 * connects, swap the expander view to the nearby list and back. Around that swap the class emits
 * its leaving, left and back signals. Findings reach the nearby model through
 * nearbyMasterInfoUpdated, connected uniquely so repeated requests add no duplicate handler.
 */
#include "nearbydetection.h"

#include "blockingboxes.h"
#include "connection.h"
#include "connectionowner.h"
#include "hubroitem.h"
#include "nearbyexpanderview.h"
#include "nearbyhubromodel.h"

#include <QAction>

NearbyDetection::NearbyDetection(Scope scope, QObject *parent) : QObject(parent), scope(std::move(scope))
{
    QAction *detect = this->scope.detect;
    connect(detect, &QAction::triggered, this, [this, detect] {
        HubroItem *master = this->scope.master();
        // With a channel group the trigger stops detection instead of starting it.
        if (master && master->hasChannelGroup())
            stop();
        else if (!request())
            detect->setChecked(false); // nothing started
    });
    connect(this->scope.connections, &ConnectionOwner::masterConnected, this, &NearbyDetection::follow);
}

void NearbyDetection::follow(HubroItem *master)
{
    connect(master, &HubroItem::nearbyMasterDetectionStarted, this, &NearbyDetection::modeEnabled,
            Qt::UniqueConnection);
    connect(master, &HubroItem::nearbyMasterDetectionStopped, this, &NearbyDetection::modeDisabled,
            Qt::UniqueConnection);
}

bool NearbyDetection::request()
{
    HubroItem *master = scope.master();
    if (!master)
        return false;
    if (!master->supportsFeature(6)) {
        showInformationMessage(
            tr("This command is supported on base firmware 1.19 and radio firmware 1.06 and higher."),
            tr("Attention!"));
        return false;
    }
    // Unique: asking again does not feed the model twice.
    connect(master, &HubroItem::nearbyMasterInfoUpdated, scope.model, &NearbyHubroModel::updateData,
            Qt::UniqueConnection);
    master->startNearbyMasterDetection();
    return true;
}

void NearbyDetection::stop()
{
    if (HubroItem *master = scope.master())
        master->stopNearbyMasterDetection();
}

bool NearbyDetection::mayDisconnect()
{
    Connection *connection = scope.connections->current();
    HubroItem *master = connection ? connection->master() : nullptr;
    // Without a master, or while it is not detecting, the connection may close without a question.
    if (!master || !master->isNearbyDetectionActive())
        return true;
    // Only Ignore returns true; any other answer keeps the device open.
    return askUser(tr("To ensure optimal performance \"Nearby master detection\" mode need to be disabled before "
                      "disconnecting"),
                   tr("Press Ignore to disconnect without disabling"), tr("Warning"),
                   QMessageBox::Ok | QMessageBox::Ignore, QMessageBox::Ok, QMessageBox::Ok)
           == QMessageBox::Ignore;
}

void NearbyDetection::modeEnabled()
{
    // The start signal can reach this without request(), so the findings are connected here as
    // well, from the current connection's master.
    emit deviceListLeaving();
    Connection *connection = scope.connections->current();
    if (HubroItem *master = connection ? connection->master() : nullptr)
        connect(master, &HubroItem::nearbyMasterInfoUpdated, scope.model, &NearbyHubroModel::updateData,
                Qt::UniqueConnection);
    scope.view->enter();
    emit deviceListLeft();
}

void NearbyDetection::modeDisabled()
{
    scope.view->leave(scope.deviceModel);
    emit deviceListBack();
}
