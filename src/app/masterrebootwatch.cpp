#include "masterrebootwatch.h"

#include "connection.h"
#include "connectionowner.h"
#include "hubroitem.h"
#include "notices.h"
#include "offlineconnections.h"
#include "progresswidget.h"

#include <QVersionNumber>

#include <utility>

namespace {
int &waitMargin()
{
    static int margin = 2000;
    return margin;
}

int &eraseReconnectTime()
{
    static int timeout = 180000;
    return timeout;
}
} // namespace

MasterRebootWatch::MasterRebootWatch(const ConnectionOwner *connections, std::function<ProgressWidget *()> waitWindow,
                                     QObject *parent)
    : QObject(parent), connections(connections), waitWindow(std::move(waitWindow))
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &MasterRebootWatch::onTimeout);
    connect(connections, &ConnectionOwner::masterRestarted, this, &MasterRebootWatch::onMasterRestarted);
    // A master that comes back, or that the connection gives up, ends the wait at once.
    const auto back = [this] {
        notBackTold = false;
        onMasterBackOrGone(true);
    };
    connect(connections, &ConnectionOwner::masterConnected, this, back);
    // So does one that answers busy with its firmware update: it is back, and
    // is read once the update is done.
    connect(connections, &ConnectionOwner::masterUpdating, this, back);
    // A master back that cannot be read: its connection says why, and the
    // wait says that instead of the missing response.
    connect(connections, &ConnectionOwner::connectionLost, this, [this] {
        if (timer.isActive() && currentConnection() == waitedConnection)
            lostCause = waitedConnection->errorString();
    });
    connect(connections, &ConnectionOwner::masterDisconnected, this, [this] { onMasterBackOrGone(false); });
}

Connection *MasterRebootWatch::currentConnection() const
{
    return connections->current();
}

bool MasterRebootWatch::tellsEndOf(const Connection *connection) const
{
    return connection && connection == waitedConnection && (timer.isActive() || notBackTold);
}

void MasterRebootWatch::setWaitMargin(int ms)
{
    waitMargin() = ms;
}

void MasterRebootWatch::setEraseReconnectTimeout(int ms)
{
    eraseReconnectTime() = ms;
}

int MasterRebootWatch::eraseReconnectTimeout()
{
    return eraseReconnectTime();
}

int MasterRebootWatch::reconnectTimeoutAfterUpdate(int type, int hardwareByte)
{
    // Hardware version 1.14 or higher holds from hardware byte 2 on.
    const bool newHardware = QVersionNumber(hardwareByte, 0) >= QVersionNumber(1, 14);
    switch (type) {
    case 1:
        return 70000;
    case 41:
    case 44:
    case 141:
    case 0:
    case 40:
    case 43:
        return newHardware ? 70000 : 40000;
    case 45:
        return 90000;
    default:
        return 40000;
    }
}

void MasterRebootWatch::endUpdateWait()
{
    for (const QMetaObject::Connection &handler : qAsConst(updateWaitHandlers))
        disconnect(handler);
    updateWaitHandlers.clear();
}

void MasterRebootWatch::showReconnectWait(const QString &title, const QString &text, const QString &warning)
{
    endUpdateWait();
    warningTitle = warning;
    ProgressWidget *wait = waitWindow();
    wait->setTitle(title);
    wait->setText(text);
    // Its Yes gives the wait up: the window closes the device and stops its
    // reconnection (givenUp).
    wait->setClosable(true, tr("Stop waiting and close the device?\nIt is not connected again when it comes back; "
                               "open it again with Open device."));
    wait->show();
    updateWaitHandlers << connect(wait, &ProgressWidget::stop, this, &MasterRebootWatch::cancel);
}

void MasterRebootWatch::cancel()
{
    endUpdateWait();
    timer.stop();
    emit statusMessage(QString(), 0);
    emit givenUp();
}

void MasterRebootWatch::stop()
{
    timer.stop();
}

void MasterRebootWatch::leave()
{
    const bool ownWindow = !updateWaitHandlers.isEmpty();
    const bool waiting = timer.isActive();
    endUpdateWait();
    timer.stop();
    notBackTold = false;
    lostCause.clear();
    if (ownWindow)
        waitWindow()->hide();
    if (waiting)
        emit statusMessage(QString(), 0);
}

void MasterRebootWatch::waitForUpdatedMaster(int type)
{
    Connection *connection = currentConnection();
    HubroItem *master = connection ? connection->master() : nullptr;
    if (!master)
        return;
    showReconnectWait(tr("Firmware updating"),
                      tr("The device is being updated.\nPlease wait and do not turn off the power."),
                      tr("Firmware update"));
    const int reconnectTimeout = reconnectTimeoutAfterUpdate(type, master->hardwareVersion().majorVersion());
    updateWaitHandlers << connect(connection, &Connection::masterRequested, this, [this] {
        endUpdateWait();
        ProgressWidget *wait = waitWindow();
        if (wait->isVisible())
            wait->hide();
        timer.stop();
    });
    // The connection's restart report starts the no-response timer (onMasterRestarted).
    connection->restartMaster(reconnectTimeout);
}

void MasterRebootWatch::waitForErasedMaster(HubroItem *master)
{
    // The wait of every reboot: it ends when the master is back, when the
    // user gives it up, or with "No response from device" once the time is
    // out. Timed from here too: a reboot that is never acknowledged reports
    // no restart.
    showReconnectWait(tr("Flash erasing"),
                      tr("Device restart.\nCompletion of the flash cleaning process.\nPlease wait"), tr("Flash erasing"));
    awaitRebootedMaster(eraseReconnectTimeout());
    master->reboot(eraseReconnectTimeout());
}

void MasterRebootWatch::awaitRebootedMaster(int reconnectTimeout)
{
    waitedConnection = currentConnection();
    notBackTold = false;
    lostCause.clear();
    timer.start(reconnectTimeout + waitMargin());
    emit statusMessage(tr("The device is restarting. Waiting for it to come back..."), timer.interval());
}

void MasterRebootWatch::onMasterRestarted(int reconnectTimeout)
{
    awaitRebootedMaster(reconnectTimeout);
    // Open and Close are off while the master reboots: the waiting window
    // offers the way out. The wait after a firmware update and a flash
    // erase show their own.
    if (!updateWaitHandlers.isEmpty())
        return;
    warningTitle = tr("Device restart");
    if (!waitWindow()->isVisible())
        showReconnectWait(tr("Device restart"), tr("The device is restarting.\nPlease wait..."), tr("Device restart"));
}

void MasterRebootWatch::onMasterBackOrGone(bool back)
{
    // Only the wait for a rebooted master of this connection ends here.
    if (!timer.isActive() || currentConnection() != waitedConnection)
        return;
    timer.stop();
    emit statusMessage(QString(), 0);
    if (!updateWaitHandlers.isEmpty()) {
        endUpdateWait();
        waitWindow()->hide();
    }
    if (!back)
        reportMasterNotBack();
}

void MasterRebootWatch::onTimeout()
{
    const bool updateWait = !updateWaitHandlers.isEmpty();
    endUpdateWait();
    if (updateWait)
        waitWindow()->hide();
    // Back, or given up for another connection: nothing to say.
    Connection *connection = currentConnection();
    if (!connection || connection != waitedConnection || connection->master())
        return;
    reportMasterNotBack();
}

void MasterRebootWatch::reportMasterNotBack()
{
    notBackTold = true;
    const QString cause = std::exchange(lostCause, QString());
    // A simulation comes back from its file: what is wrong with the file is the reason.
    Connection *connection = currentConnection();
    if (connection && connection->connectionType() == Simulation && !connection->errorString().isEmpty())
        OfflineConnections::reportFailure(Simulation, connection);
    else
        Notices::tell(QMessageBox::Warning, cause.isEmpty() ? tr("No response from device") : cause, warningTitle,
                      QString(), QStringLiteral("MasterRebootWatch/not back"));
    // Told, not waited for: another device may be opened at once.
    emit notBack();
}
