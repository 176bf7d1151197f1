/*
 * Keeps the master-related actions and windows in step with the master of the current connection.
 * When the connection owner reports a connected master, follow wires that master's channel-scan,
 * config, keyboard-lock, flash-erase and password signals to the handlers here. The handlers
 * update the actions held in scope, open the scan window, or hand off to the reboot watch and the
 * password flows. Each handler looks the master up anew through the current connection, so it
 * finds none when no connection is current.
 */
#include "masterreactions.h"

#include "channelscan.h"
#include "connection.h"
#include "connectionowner.h"
#include "hubroitem.h"
#include "masterpasswordflows.h"
#include "masterrebootwatch.h"
#include "notices.h"

#include <QAction>

MasterReactions::MasterReactions(Scope scope, QObject *parent) : QObject(parent), scope(std::move(scope))
{
    connect(this->scope.changePassword, &QAction::triggered, this, &MasterReactions::changePassword);
    connect(this->scope.connections, &ConnectionOwner::masterConnected, this, &MasterReactions::follow);
}

HubroItem *MasterReactions::master() const
{
    Connection *connection = scope.connections->current();
    return connection ? connection->master() : nullptr;
}

// Following the same master again adds no duplicate connections, since every connection here is
// unique.
void MasterReactions::follow(HubroItem *master)
{
    // With a direct connection the flash-erase handler runs at emission, in the emitting thread,
    // before the emitter continues.
    const auto direct = Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection);
    connect(master, &HubroItem::channelScanStarted, this, &MasterReactions::onChannelScanStarted, Qt::UniqueConnection);
    connect(master, &HubroItem::channelScanFinished, this, &MasterReactions::onChannelScanFinished,
            Qt::UniqueConnection);
    connect(master, &HubroItem::configStateChanged, this, &MasterReactions::onConfigStateChanged,
            Qt::UniqueConnection);
    connect(master, &HubroItem::keyboardLockChanged, this, &MasterReactions::onKeyboardLockChanged,
            Qt::UniqueConnection);
    connect(master, &HubroItem::flashErasingStarted, this, &MasterReactions::onFlashErasingStarted, direct);
    connect(master, &HubroItem::changePasswordFailed, this, &MasterReactions::onChangePasswordFailed,
            Qt::UniqueConnection);
    // A failed password removal starts the change-password flow again.
    connect(master, &HubroItem::removePasswordFailed, this, &MasterReactions::changePassword, Qt::UniqueConnection);
    connect(master, &HubroItem::enableAction, scope.changePassword, &QAction::setEnabled, Qt::UniqueConnection);
}

void MasterReactions::onChannelScanStarted()
{
    HubroItem *master = this->master();
    if (!master)
        return;
    auto *scan = new ChannelScan;
    // Open device and Close device follow the master: the scan's end
    // restarts it (onChannelScanFinished), and the window derives them anew.
    connect(scan, &ChannelScan::stopScan, master, &HubroItem::stopChannelScan);
    connect(master, &HubroItem::channelScanFinished, scan, &QWidget::close);
    // The window is modal: it goes with the master it waits for.
    connect(master, &QObject::destroyed, scan, &QWidget::close);
    scan->show();
}

void MasterReactions::onChannelScanFinished()
{
    if (HubroItem *master = this->master())
        master->reboot(20000);
}

void MasterReactions::onConfigStateChanged(int state)
{
    scope.enableConfig->setText(state == 1 ? tr("Disable config") : tr("Enable config"));
    HubroItem *master = this->master();
    // Config can be enabled only with a master and fewer devices than it allows: 8 devices against
    // a maximum of 8 disables it. A master found through master() means current() is not null
    // here.
    scope.enableConfig->setEnabled(master && scope.connections->current()->devices().size() < master->maxDeviceCount());
}

void MasterReactions::onKeyboardLockChanged(bool locked)
{
    // Without a keyboard-lock action the change is ignored.
    if (scope.keyboardLock)
        scope.keyboardLock->setText(locked ? tr("Unlock keyboard") : tr("Lock keyboard"));
}

void MasterReactions::onFlashErasingStarted(bool ok)
{
    HubroItem *master = this->master();
    // A failed start and a missing master give the same warning, and the reboot watch is left
    // alone.
    if (!ok || !master) {
        Notices::tell(QMessageBox::Warning, tr("Failed to start cleaning flash"), tr("Flash erasing"), QString(),
                      QStringLiteral("MasterReactions/flash erasing"));
        return;
    }
    scope.rebootWatch->waitForErasedMaster(master);
}

void MasterReactions::changePassword()
{
    MasterPasswordFlows::changePassword(master(), scope.window);
}

void MasterReactions::onChangePasswordFailed()
{
    MasterPasswordFlows::onChangePasswordFailed(master(), scope.window);
}
