/*
 * Feeds the firmware dock from the connection owner's signals and from each connected master. The
 * constructor wires owner-wide events: a master connecting, devices removed, the master's own
 * update progress and failure, uploads, a lost link and the master's end. follow() hands the dock
 * a master and subscribes to its headers, updates and timeouts. linkLost() must run before
 * leaveMaster(), which resets the dock; offerUpload() enables uploads only when nothing is busy.
 */
#include "firmwaredockfeed.h"

#include "connection.h"
#include "connectionowner.h"
#include "expanderreconnect.h"
#include "firmwareuploadmanager.h"
#include "hubroitem.h"
#include "updatemanager.h"
#include "updatestatusdock.h"

#include <QDebug>

#include <algorithm>

FirmwareDockFeed::FirmwareDockFeed(Scope scope, QObject *parent) : QObject(parent), scope(std::move(scope))
{
    const ConnectionOwner *connections = this->scope.connections;
    // A master is followed only while a connection is current; its kind goes to the dock with it.
    connect(connections, &ConnectionOwner::masterConnected, this, [this, connections](HubroItem *master) {
        if (Connection *connection = connections->current())
            follow(master, connection->connectionType());
    });
    // Before the master's end: an upload cut by the lost link says so in the dock.
    connect(connections, &ConnectionOwner::connectionLost, this, &FirmwareDockFeed::linkLost);
    connect(connections, &ConnectionOwner::masterGone, this, &FirmwareDockFeed::leaveMaster);
    // A removed device leaves the dock's list of updatable devices.
    connect(connections, &ConnectionOwner::deviceRemoved, this, [this, connections] {
        if (Connection *connection = connections->current())
            this->scope.dock->setAvailableDevices(connection->devices());
    });
    connect(connections, &ConnectionOwner::masterCoreUpdateProgress, this,
            &FirmwareDockFeed::onMasterCoreUpdateProgress);
    // The master that installs its own firmware: the dock watches it, and
    // an ended connection leaves nothing of it there.
    UpdateStatusDock *updateDock = this->scope.dock;
    connect(connections, &ConnectionOwner::masterUpdating, this, [updateDock] { updateDock->masterUpdating(); });
    connect(connections, &ConnectionOwner::masterUpdateFailed, this,
            [updateDock](const QString &why) { updateDock->masterUpdateFailed(why); });
    // Any change of connection ends the dock's connection state, even without a master's end.
    connect(connections, &ConnectionOwner::changed, this, [updateDock] { updateDock->connectionEnded(); });
    connect(connections, &ConnectionOwner::startUpload, this, &FirmwareDockFeed::onStartUpload);
}

void FirmwareDockFeed::follow(HubroItem *master, ConnectionType kind)
{
    UpdateStatusDock *updateDock = scope.dock;
    // Direct calls run at emission; the unique flag keeps a repeated follow() of the same master
    // from doubling any connection.
    const auto direct = Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection);
    updateDock->setMaster(master);
    updateDock->setConnectionKind(kind);
    // The upload stays off until the headers arrive or offerUpload() turns it on.
    updateDock->setUploadEnabled(false);
    connect(master, &HubroItem::firmwareHeadersUpdated, this, &FirmwareDockFeed::onFirmwareHeadersUpdated, direct);
    connect(master, &DeviceItem::updated, this, &FirmwareDockFeed::onMasterUpdated, direct);
    connect(master, &HubroItem::updateInProgress, this, &FirmwareDockFeed::onUpdateInProgress, Qt::UniqueConnection);
    connect(master, &HubroItem::uploadTimeout, updateDock, &UpdateStatusDock::resetUpload, Qt::UniqueConnection);
    connect(master, &HubroItem::updateTimeout, updateDock, &UpdateStatusDock::stopUpdate, Qt::UniqueConnection);
}

void FirmwareDockFeed::linkLost()
{
    UpdateStatusDock *updateDock = scope.dock;
    updateDock->closeCompasiteUpdateWidget();
    updateDock->uploadCut(tr("the connection to the master was lost"));
}

void FirmwareDockFeed::leaveMaster(bool rebooting)
{
    UpdateStatusDock *updateDock = scope.dock;
    // Said before the upload half is reset, which would report a plain failure.
    if (rebooting)
        updateDock->uploadCut(tr("the master restarted"));
    // Both halves are reset on every end; the radio-device update is stopped only on a restart
    // with one under way.
    updateDock->resetUpload();
    updateDock->resetState();
    updateDock->setUploadEnabled(false);
    if (rebooting && updateDock->isUpdating())
        updateDock->stopUpdate();
    // The connection frees the queued devices: the dock and the queue let go
    // of them quietly.
    updateDock->forget();
    updateDock->connectionEnded();
}

void FirmwareDockFeed::offerUpload()
{
    Connection *connection = scope.connections->current();
    UpdateStatusDock *updateDock = scope.dock;
    // Every busy check must fail, in the dock, the upload manager and the update manager, and the
    // connection must have an interface; otherwise the upload's state is left as it is.
    if (connection->interface() && !updateDock->isUploading() && !updateDock->isUpdating()
        && !FirmwareUploadManager::instance()->isUploading() && !UpdateManager::instance()->isBusy())
        updateDock->setUploadEnabled(true);
}

void FirmwareDockFeed::onMasterCoreUpdateProgress(FirmwareUploadTypes::uploadStatus_t state, int percent)
{
    // Not the upload manager's status: nothing of it is the program's to stop.
    scope.dock->onMasterUpdateProgress(state, unsigned(std::max(percent, 0)));
    // The connection reads the updated expander back by itself: no
    // reconnection is needed any more.
    if (state == FirmwareUploadTypes::Finished)
        scope.expanderReconnect->updateFinished();
}

void FirmwareDockFeed::onStartUpload()
{
    // Static: it only forwards to the shared upload manager, needing no state of this feed.
    FirmwareUploadManager::instance()->startUpload();
}

void FirmwareDockFeed::onFirmwareHeadersUpdated()
{
    Connection *connection = scope.connections->current();
    if (!connection)
        return;
    UpdateStatusDock *updateDock = scope.dock;
    // Headers read: the dock checks what needs updating, offers the upload and gets the current
    // device list.
    updateDock->checkIfUpdateRequired();
    updateDock->setUploadEnabled(true);
    updateDock->setAvailableDevices(connection->devices());
    qDebug().noquote() << QStringLiteral("Uploading updates available");
}

void FirmwareDockFeed::onMasterUpdated()
{
    if (Connection *connection = scope.connections->current())
        scope.dock->setAvailableDevices(connection->devices());
}

void FirmwareDockFeed::onUpdateInProgress(int address)
{
    qDebug().noquote() << tr("Update in progress. device %1").arg(address);
    Connection *connection = scope.connections->current();
    if (!connection)
        return;
    // A radio device: the dock gets the fresh list before the update is attached to that address.
    if (address != 255) {
        scope.dock->setAvailableDevices(connection->devices());
        scope.dock->attachToUpdate(address);
        return;
    }
    // Address 255, the expander itself: the wait window and the reconnection take over.
    scope.expanderReconnect->waitForUpdate();
}
