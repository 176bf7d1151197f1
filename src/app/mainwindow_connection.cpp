// The window's road to a master: choosing and making the connection, the
// reactions to the master and its devices, closing, configuration files
// opened or dropped.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "addressdelegate.h"
#include "blockingboxes.h"
#include "collectorsession.h"
#include "configurationcommands.h"
#include "connectionowner.h"
#include "deviceconnection.h"
#include "deviceinfocollector.h"
#include "deviceitem.h"
#include "deviceitemdelegate.h"
#include "devicetableitemdelegate.h"
#include "devicetablemodel.h"
#include "discovereddevice.h"
#include "configurationview.h"
#include "droppedfiles.h"
#include "fileconnection.h"
#include "hubroitem.h"
#include "logpanel.h"
#include "masterrebootwatch.h"
#include "nearbydetection.h"
#include "notices.h"
#include "offlineconnections.h"
#include "opendevicedialog.h"
#include "paintpacer.h"
#include "progresswidget.h"
#include "propertywindow.h"
#include "qttreepropertybrowser.h"
#include "rssitestdock.h"
#include "settings.h"
#include "servicedocks.h"
#include "simulatedconnection.h"
#include "statusfeed.h"
#include "statisticsdock.h"
#include "uiseams.h"
#include "updateinterruption.h"
#include "updatestatusdock.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>

#include <memory>

namespace {
// The file name of a path: the text after its last "/".
QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isLiveKind(ConnectionType type)
{
    return type == Serial || type == Kastrel || type == Bluetooth;
}

// The notice of a lost link: one for a link lost again and again, until a
// master connects again.
const QString LostLinkNotice = QStringLiteral("connection lost");
// The notice of a failed master update: one for a failure told again, until
// the master is read; its status line goes sooner (followConnections).
const QString UpdateFailedNotice = QStringLiteral("master update failed");
} // namespace

// ---------------------------------------------------------------- choosing

void MainWindow::deviceOpen()
{
    auto dialog = std::make_unique<OpenDeviceDialog>(this);
    const int result = UiSeams::execDialog(dialog.get());
    if (result != QDialog::Accepted) {
        // Nothing to work on and nothing chosen at start: the program ends.
        if (result == QDialog::Rejected && startupChoice && !connection()) {
            qDebug().noquote() << QStringLiteral("No device chosen at start-up");
            QCoreApplication::exit(0);
        }
        return;
    }
    const DiscoveredDevice chosen = dialog->selectedDevice();
    const MasterType chosenType = dialog->selectedMasterType();
    // The dialog's agents stop before the chosen port is opened.
    dialog.reset();

    if (connection()) {
        if (connection()->connectionType() == File)
            deviceClose();
        dropConnection();
    }
    if (chosen.connectionType == File) {
        ui->acTROMBELView->setVisible(false);
    } else {
        masterType = chosenType;
        ui->acTROMBELView->setVisible(masterType == MasterTrombel);
    }
    ui->acSaveConfiguration->setVisible(chosen.connectionType != File);
    establishConnection(chosen.connectionType, chosen.address);
}

// ---------------------------------------------------------------- making the connection

void MainWindow::followConnections()
{
    connect(connections, &ConnectionOwner::masterConnected, this, [this](HubroItem *master) {
        addItemToViews(master);
        masterConnected();
    });
    connect(connections, &ConnectionOwner::deviceConnected, this, &MainWindow::addItemToViews);
    connect(connections, &ConnectionOwner::deviceConnected, this, &MainWindow::radioDeviceJoined);
    connect(connections, &ConnectionOwner::masterDisconnected, this, &MainWindow::masterDisconnected);
    connect(connections, &ConnectionOwner::masterRestarted, this, &MainWindow::masterRestarted);
    connect(connections, &ConnectionOwner::deviceRemoved, this, &MainWindow::onDeviceRemoved);
    connect(connections, &ConnectionOwner::connectionLost, this, &MainWindow::onConnectionLost);
    connect(connections, &ConnectionOwner::masterUpdating, this, &MainWindow::onMasterUpdating);
    connect(connections, &ConnectionOwner::masterUpdateFailed, this, &MainWindow::onMasterUpdateFailed);
    // A failed update's line stands until the master tries again or ends its
    // update (the connection tells no progress of the failed attempt), is
    // read, goes or restarts, or the connection changes. Its notice, still
    // open, goes with the attempt it told of: once the master is read (see
    // masterConnected), tries again or ends; after a close it stays to be read.
    const auto failureGoes = [] { StatusFeed::endStanding(UpdateFailedNotice); };
    const auto attemptOver = [failureGoes] {
        failureGoes();
        Notices::withdraw(UpdateFailedNotice);
    };
    connect(connections, &ConnectionOwner::masterUpdating, this, attemptOver);
    connect(connections, &ConnectionOwner::masterCoreUpdateProgress, this, attemptOver);
    connect(connections, &ConnectionOwner::masterConnected, this, failureGoes);
    connect(connections, &ConnectionOwner::masterGone, this, failureGoes);
    // Nothing of the connection before holds for the next one.
    connect(connections, &ConnectionOwner::changed, this, [this, failureGoes] {
        restartAwaited = false;
        failureGoes();
        connectionStateChanged();
    });
}

ConnectionHold MainWindow::connectionHold() const
{
    ConnectionHold hold;
    hold.bluetoothSettling = bluetoothSettle.isActive();
    Connection *current = connection();
    if (!current)
        return hold;
    hold.kind = current->connectionType();
    if (masterIsConnected && connections->hasMaster())
        hold.stage = ConnectionHold::MasterConnected;
    else if (restartAwaited)
        hold.stage = ConnectionHold::MasterRestarting;
    else if (current->interface())
        hold.stage = current->isMasterUpdatingFirmware() ? ConnectionHold::MasterUpdating : ConnectionHold::Opening;
    return hold;
}

void MainWindow::connectionStateChanged()
{
    showConnectionState();
    connectionStateDue.start();
}

void MainWindow::showConnectionState()
{
    const ConnectionHold hold = connectionHold();
    const ConnectionActionStates states = connectionActionStates(hold);
    ui->acOpenDevice->setEnabled(states.open);
    ui->acCloseDevice->setEnabled(states.close);
    // The title names the master only while it is read: not while it
    // restarts, nor while it answers from its update mode. A configuration
    // file's title is the file's name, set as it opens.
    if (hold.kind != File) {
        HubroItem *master = connection() ? connection()->master() : nullptr;
        QString title = tr("Zentar Configurator");
        if (hold.stage == ConnectionHold::MasterConnected && master)
            // The wired-bus entry of the device dialog reaches the expander as "Zentar-TROMBEL".
            title = connection()->masterType() == MasterTrombel ? tr("Zentar-TROMBEL") : master->itemTypeName();
        if (title != windowTitle())
            setWindowTitle(title);
    }
    const bool updating = hold.stage == ConnectionHold::MasterUpdating;
    updatingLabel->setVisible(updating);
    // The update's progress shows in the firmware dock, whatever left it
    // disabled before.
    if (updating)
        docks->enableUpdateDock();
}

void MainWindow::onMasterUpdating()
{
    // Back from a restart as well: busy, not lost.
    restartAwaited = false;
    connectionStateChanged();
}

void MainWindow::onMasterUpdateFailed(const QString &why)
{
    // The link stays: it can be closed, or the master tries again. Its line
    // stands beside the notice, which is told once.
    StatusFeed::stand(UpdateFailedNotice, why, true);
    Notices::tell(QMessageBox::Warning, why, tr("Firmware update"), QString(), UpdateFailedNotice);
    connectionStateChanged();
}

void MainWindow::dropConnection()
{
    // The rows of the old connection's items go before the items do; the
    // jobs let them go first.
    if (masterIsConnected) {
        connections->letMasterGo();
        masterDisconnected();
    }
    connections->drop();
}

void MainWindow::installDeviceDelegates()
{
    QAbstractItemDelegate *oldList = ui->listView->itemDelegate();
    ui->listView->setItemDelegate(new DeviceItemDelegate(connection(), this));
    QAbstractItemDelegate *oldStatus = ui->treeView->itemDelegateForColumn(DeviceTableModel::StatusColumn);
    ui->treeView->setItemDelegateForColumn(DeviceTableModel::StatusColumn, new DeviceStatusDelegate(this));
    QAbstractItemDelegate *oldAddress = ui->treeView->itemDelegateForColumn(DeviceTableModel::AddressColumn);
    ui->treeView->setItemDelegateForColumn(DeviceTableModel::AddressColumn, new AddressDelegate(connection(), this));
    // Only the delegates of an earlier connection go; the views' own stay.
    for (QAbstractItemDelegate *old : {oldList, oldStatus, oldAddress})
        if (old && old->parent() == this)
            old->deleteLater();
}

bool MainWindow::establishConnection(ConnectionType connectionType, const QString &connectionAddress)
{
    qDebug().noquote() << tr("MainWindow::establishConnection %1 connection with %2")
                              .arg(connectionTypeName(connectionType), connectionAddress);
    Connection *made = ConnectionOwner::make(connectionType);
    if (!made) {
        // An unknown kind: the current connection and the actions stay as they are.
        qWarning().noquote() << QStringLiteral("Establish failed");
        emit establishFailed();
        return false;
    }
    dropConnection();
    connections->replace(made);

    const bool live = isLiveKind(connectionType);
    docks->setLive(live);

    // The stored measurement selection as it is now, for this connection's devices.
    collector->rereadStoringMap();

    deviceModel->setConnectionKind(connectionType);
    // The master type chosen for a live entry; a configuration or simulation
    // file's master is of the ordinary type, whatever was open before. The
    // model has it before a file's rows arrive, which they do while it opens.
    const MasterType type = live ? masterType : MasterOrdinary;
    deviceModel->setMasterType(type);

    connect(logPanel, &LogPanel::packetLogFilterChanged, connection(), &Connection::setLogFilter);

    installDeviceDelegates();

    if (!connection()->connectToMaster(connectionType, connectionAddress, type)) {
        qWarning().noquote() << QStringLiteral("Establish failed");
        // Nothing is open: nothing to close, no wired-side master to view.
        ui->acTROMBELView->setVisible(false);
        connectionStateChanged();
        emit establishFailed();
        if (connectionType == Serial || connectionType == Kastrel) {
            // The system's reason (missing, busy, no access) below the text.
            const QString reason = connection()->errorString();
            const QString text = tr("The port %1 cannot be opened.").arg(connectionAddress);
            if (reason.isEmpty())
                showWarningMessage(text, tr("Device opening"));
            else
                showWarningDetails(text, reason, tr("Device opening"));
        }
        if (connectionType == File || connectionType == Simulation) {
            OfflineConnections::reportFailure(connectionType, connection());
            // The user chooses again.
            runDeviceSelection();
        }
        return false;
    }

    if (connectionType == File || connectionType == Simulation)
        deviceActions->setEnabled(true);
    connectionStateChanged();
    ui->statusBar->clearMessage();
    if (auto *simulation = qobject_cast<SimulatedConnection *>(connection())) {
        connect(simulation->follower(), &FileFollower::lostChanged, this, [this, connectionAddress](bool lost) {
            if (lost)
                ui->statusBar->showMessage(
                    tr("The simulation file %1 is gone: no longer followed until it is back")
                        .arg(QDir::toNativeSeparators(connectionAddress)));
            else
                ui->statusBar->clearMessage();
        });
    }
    if (auto *file = qobject_cast<FileConnection *>(connection())) {
        // Opened again as another program left it, once the question is through.
        const QPointer<Connection> asked(connection());
        connect(file, &FileConnection::reloadRequested, this, [this, asked](const QString &path) {
            QTimer::singleShot(0, this, [this, asked, path] {
                if (asked && connection() == asked)
                    establishConnection(File, path);
            });
        });
        // Saved as another file, which takes the edits from now on.
        connect(file, &FileConnection::savedAs, this, [this](const QString &path) {
            setWindowTitle(fileNameOf(path));
            ui->statusBar->showMessage(
                tr("Configuration saved to %1; further changes are saved there").arg(QDir::toNativeSeparators(path)));
        });
    }
    if (connectionType == File) {
        setWindowTitle(fileNameOf(connectionAddress));
        if (HubroItem *master = connection()->master()) {
            master->setOffline();
            master->applyIntervalProperty();
            properties->refresh(master);
        }
        QTimer::singleShot(100, this, [this] {
            QAbstractItemView *view = currentItemView();
            const QModelIndex first = view->model()->index(0, 0);
            if (first.isValid())
                view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::Select);
        });
    }
    return true;
}

// ---------------------------------------------------------------- devices

void MainWindow::addItemToViews(DeviceItem *device)
{
    if (!device)
        return;
    connect(device, &DeviceItem::addressChanged, this, &MainWindow::onDeviceAddressChanged,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    connect(device, &DeviceItem::lockMainwindow, this, &MainWindow::onLockMainwindow, Qt::UniqueConnection);
    connect(device, &DeviceItem::unlockMainwindow, this, &MainWindow::onUnlockMainwindow, Qt::UniqueConnection);
    // The sorted view filters the new row and sorts it in where it belongs;
    // the window paints arriving devices in batches, and while it does, the
    // rows come in together before each repaint.
    deviceModel->deviceConnected(device);
    paintPacer->streaming();
    collector->loadStoringMap(device);
}

void MainWindow::radioDeviceJoined(DeviceItem *device)
{
    if (!connection() || !device || connection()->connectionType() == File)
        return;
    if (HubroItem *master = connection()->master())
        connect(device, &DeviceItem::techRunModeEnabled, master, &HubroItem::enableTechRun, Qt::UniqueConnection);
}

void MainWindow::onDeviceRemoved(DeviceItem *device)
{
    // Out of every list at once, not with the next hand-over.
    // The jobs and the managers that keep it let it go after this.
    deviceModel->removeDevice(device);
    showDeviceCount(connection() ? connection()->devices().size() : 0);
    ui->acEnableConfig->setEnabled(true);
}

void MainWindow::onConnectionLost()
{
    qWarning().noquote() << QStringLiteral("Connection lost");
    if (!connection())
        return;
    // How far the master had come, before the connection's end forgets it.
    const bool updating = connection()->isMasterUpdatingFirmware();
    const bool answered = connection()->master() != nullptr;
    connectionStateChanged();
    // A link lost while a restarted master is waited for ends that wait,
    // which says so itself.
    if (rebootWatch->tellsEndOf(connection()))
        return;
    // Told before the connection goes down by itself: the master still
    // counts as connected here. The docks hear of it from their own feeds.
    const ConnectionType kind = connection()->connectionType();
    const bool wasConnected = masterIsConnected;
    // Why the connection ended, when it says so (a master it could not read).
    const QString cause = connection()->errorString();
    const QString title = tr("Connection lost");
    if (!cause.isEmpty())
        Notices::tell(QMessageBox::Warning, cause, title, QString(), LostLinkNotice);
    else if (kind != Bluetooth && wasConnected)
        // The link was up: it was lost, not refused.
        Notices::tell(QMessageBox::Warning, tr("The link to the master was lost."), title,
                      tr("Check the cable and the master's power, then open the device again."), LostLinkNotice);
    else if (kind != Bluetooth)
        // How far the master had come: what it said before the link went.
        Notices::tell(QMessageBox::Warning, tr("Unable to connect to device."), title,
                      updating   ? tr("The link was lost while the master was updating its firmware.")
                      : answered ? tr("The master answered, but the link was lost before it was opened.")
                                 : tr("The link was lost before the master answered."),
                      LostLinkNotice);
}

// ---------------------------------------------------------------- closing

void MainWindow::deviceClose()
{
    closeCurrentDevice();
}

bool MainWindow::closeCurrentDevice()
{
    if (!connection())
        return true;
    if (!UpdateInterruption::confirm() || !nearby->mayDisconnect())
        return false;
    // A restarting master is no longer waited for: its end says nothing.
    rebootWatch->leave();
    if (!connection()->disconnectFromMaster())
        return false;
    qDebug().noquote() << QStringLiteral("Device closed");
    // A restarting master reports no end of its own (its reconnection is
    // stopped): the window leaves it here.
    if (masterIsConnected && !connection()->master())
        masterDisconnected();
    restartAwaited = false;
    ui->acTROMBELView->setVisible(false);
    deviceModel->clear();
    appSettings.remove(QLatin1String(SettingsKey::Ull));
    connectionStateChanged();
    return true;
}

// ---------------------------------------------------------------- the master

void MainWindow::masterConnected()
{
    HubroItem *master = connection() ? connection()->master() : nullptr;
    if (!master)
        return;
    masterIsConnected = true;
    restartAwaited = false;
    // The link works again: what was said of a lost one, or of a failed
    // update, no longer holds.
    Notices::withdraw(LostLinkNotice);
    Notices::withdraw(UpdateFailedNotice);
    // The new link takes the log's packet filter.
    logPanel->onPacketFilterChanged();

    collectorSession->begin();

    connect(master, &DeviceItem::updated, deviceModel, &DeviceTableModel::itemUpdated, Qt::UniqueConnection);

    // The first row is the current one and selected: the property window
    // shows the row that is marked.
    QAbstractItemView *view = currentItemView();
    const QModelIndex first = view->model()->index(0, 0);
    if (first.isValid())
        view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    followCurrentIndex();

    ui->treeView->setColumnHidden(DeviceTableModel::RouteColumn, !master->supportsFeature(4));
    ui->treeView->setColumnHidden(DeviceTableModel::ChargeColumn, true);

    const ConnectionType kind = connection()->connectionType();
    const bool wiredSide = connection()->masterType() == MasterTrombel;
    // Hidden while the master is away (leaveMaster): back after a reboot or a new reading.
    ui->acTROMBELView->setVisible(wiredSide);

    const bool file = kind == File;
    connectionStateChanged();
    for (QAction *action : {ui->acRestart, ui->acEnableConfig, ui->acDeleteAllDevices, ui->acGenerateReport,
                            ui->acDeactivateZelvo, ui->acDetectNearbyHubro})
        action->setEnabled(!file);
    ui->acChangePassword->setVisible(!file);
    // A simulation's devices come from its file only.
    if (kind == Simulation)
        ui->acDeleteAllDevices->setEnabled(false);

    ui->acKeyboardLock->setText(master->isKeyboardLocked() ? tr("Unlock keyboard") : tr("Lock keyboard"));
    ui->acEnableConfig->setText(master->isConfigurationMode() ? tr("Disable config") : tr("Enable config"));

    docks->setEnabled(true);
    statisticsDock->followMaster(master->serialNumber());
    statisticsDock->resetProgress();
    deviceActions->setEnabled(true);
    ui->leFilter->setEnabled(true);
}

bool MainWindow::isCollectorRunning() const
{
    return collectorSession->isRunning();
}

void MainWindow::leaveMaster()
{
    // Shown again when a wired-side master connects.
    ui->acTROMBELView->setVisible(false);
    rssiTestDock->testFailed(nullptr);
    statisticsDock->stop();
    docks->setEnabled(false);
    statisticsDock->resetProgress();

    properties->clear();
    deviceModel->clear();
    deviceActions->setEnabled(false);

    collectorSession->end();
    ui->treeView->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void MainWindow::masterDisconnected()
{
    masterIsConnected = false;
    restartAwaited = false;
    leaveMaster();
    ui->leFilter->setEnabled(false);
    // Another device is opened over Bluetooth only once its adapter let this link go.
    if (connection() && connection()->connectionType() == Bluetooth)
        bluetoothSettle.start();
    connectionStateChanged();
    setWindowTitle(tr("Zentar Configurator"));
}

void MainWindow::masterRestarted()
{
    // The master stays "connected" while it reboots; the title stays too.
    restartAwaited = true;
    statisticsDock->cut(tr("the master restarted"));
    leaveMaster();
    connectionStateChanged();
}

void MainWindow::restartMaster()
{
    if (!connection() || !connection()->master())
        return;
    if (askQuestion(tr("Restart the device now?\nIt is out of service until it comes back."), tr("Device restart"),
                    QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The master may have gone while the question was open.
    HubroItem *master = connection() ? connection()->master() : nullptr;
    if (!master)
        return;
    const int reconnectTimeout = master->hardwareVersion() < QVersionNumber(1, 14) ? 20000 : 40000;
    connection()->restartMaster(reconnectTimeout);
}

// ---------------------------------------------------------------- reactions to the master

void MainWindow::onDeviceAddressChanged()
{
    if (currentItemView() != ui->treeView)
        return;
    QHeaderView *header = ui->treeView->header();
    const int section = header->sortIndicatorSection();
    const Qt::SortOrder order = header->sortIndicatorOrder();
    header->setSortIndicator(-1, Qt::AscendingOrder);
    QTimer::singleShot(0, header, [header, section, order] { header->setSortIndicator(section, order); });
}

void MainWindow::onLockMainwindow()
{
    unlockMainwindow(false);
}

void MainWindow::onUnlockMainwindow()
{
    unlockMainwindow(true);
}

// ---------------------------------------------------------------- configuration files

void MainWindow::openConfigurationView()
{
    configurationView->open();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
    draggedFiles = DroppedFiles::localFiles(event->mimeData());
}

void MainWindow::dropEvent(QDropEvent *event)
{
    Q_UNUSED(event)
    if (draggedFiles.isEmpty())
        return;
    const QStringList firmware = filesWithExtension(draggedFiles, QStringLiteral("VORL"));
    const QStringList configurations = filesWithExtension(draggedFiles, QStringLiteral("CONF"));
    const QStringList simulations = filesWithExtension(draggedFiles, QStringLiteral(".SIM"));
    if (!firmware.isEmpty()) {
        updateDock->show();
        updateDock->raise();
        updateDock->openFiles(firmware);
    } else if (!configurations.isEmpty()) {
        if (configurations.size() > 1)
            showWarningMessage(tr("Only one config file can be loaded"), tr("Warning!"));
        else
            configuration->loadConfiguration(configurations.first());
    } else if (!simulations.isEmpty()) {
        if (simulations.size() > 1) {
            showWarningMessage(tr("Only one config file can be loaded"), tr("Warning!"));
            return;
        }
        if (connection() && (!nearby->mayDisconnect() || !connection()->disconnectFromMaster()))
            return;
        dropConnection();
        establishConnection(Simulation, simulations.first());
    } else {
        showWarningMessage(tr("Unsupported file extension"), tr("Warning!"));
    }
}
