/*
 * Connects the device table's actions and context menu to commands that act on the selected
 * devices, or on the master, through the current connection. Most commands start from the
 * selection, which leaves master-type devices out, and check whether the connection is a file, a
 * simulation or a link. They then ask the user, and check again through QPointer guards, because
 * each dialog runs an event loop in which devices or the connection may go. Requests go out as
 * CommandReport steps, often inside a Gathering so that several devices' answers are reported
 * once. The scope's model and docks, the lazily made auto-number dialog and the product-code
 * window are shared across the commands.
 */
#include "devicecommands.h"

#include "appglobals.h"
#include "autonumberdialog.h"
#include "blockingboxes.h"
#include "addressallocation.h"
#include "commandreport.h"
#include "connection.h"
#include "deviceeeprommanager.h"
#include "deviceguards.h"
#include "deviceindicationcontrol.h"
#include "deviceoutputcontrol.h"
#include "devicetablemodel.h"
#include "deviceupdatechoice.h"
#include "di_abstractrepeater.h"
#include "diagnosticsrules.h"
#include "hubroitem.h"
#include "lqitestmanager.h"
#include "productcode.h"
#include "rssitestdock.h"
#include "packet.h"
#include "settings.h"
#include "setpreferredrsdialog.h"
#include "statisticsdock.h"
#include "statisticsmanager.h"
#include "uiseams.h"
#include "updatestatusdock.h"
#include "versiontext.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace {
// Water-meter readers must be deactivated before they are deleted.

QList<DeviceItem *> activeWaterMeters(const Connection *connection)
{
    // Only online devices whose type is in waterMeterDeviceTypes count, so an offline reader never
    // triggers the deletion question.
    QList<DeviceItem *> meters;
    for (DeviceItem *device : connection->devices())
        if (device->isOnline() && waterMeterDeviceTypes.contains(device->deviceType()))
            meters << device;
    return meters;
}

// True when no online water-meter reader remains among all devices of the
// connection, or the user deletes anyway.
bool confirmDeletingActiveWaterMeters(const Connection *connection)
{
    // There is no question when no reader is online. Otherwise only an explicit Yes lets the
    // deletion go on; Cancel, or closing the box, returns false.
    if (activeWaterMeters(connection).isEmpty())
        return true;
    return askQuestion(DeviceCommands::tr("Some of devices are not deactivated. Are you sure you want to delete them?"),
                       DeviceCommands::tr("Confirm required"), QMessageBox::Yes | QMessageBox::Cancel)
           == QMessageBox::Yes;
}
} // namespace

// Each action's triggered signal is wired once here. The scope's pointers are copied into members
// for later use. The output control is parented to this object, so it lives as long as the
// commands do and keeps its state between runs.
DeviceCommands::DeviceCommands(const Scope &scope, const Actions &actions, QObject *parent)
    : QObject(parent),
      scope(scope),
      actions(actions),
      window(scope.window),
      deviceModel(scope.model),
      updateDock(scope.updateDock),
      statisticsDock(scope.statisticsDock),
      rssiTestDock(scope.rssiTestDock),
      output(new DeviceOutputControl(this))
{
    connect(actions.updateDevice, &QAction::triggered, this, &DeviceCommands::firmwareUpdateDevice);
    connect(actions.autoNumber, &QAction::triggered, this, &DeviceCommands::autoNumber);
    connect(actions.deleteDevice, &QAction::triggered, this, &DeviceCommands::deleteDevice);
    connect(actions.statisticsReset, &QAction::triggered, this, &DeviceCommands::statisticsReset);
    connect(actions.statisticGet, &QAction::triggered, this, &DeviceCommands::statisticsGet);
    connect(actions.setPreferredRS, &QAction::triggered, this, &DeviceCommands::setPreferredRs);
    connect(actions.lqiTest, &QAction::triggered, this, &DeviceCommands::lqiTest);
    connect(actions.indicationControl, &QAction::triggered, this, &DeviceCommands::deviceSetIndication);
    connect(actions.outputControl, &QAction::triggered, this, &DeviceCommands::deviceSetOutput);
    connect(actions.readProductCode, &QAction::triggered, this, &DeviceCommands::onReadProductCode);
    connect(actions.readEeprom, &QAction::triggered, this, &DeviceCommands::deviceEepromRead);
    connect(actions.writeEeprom, &QAction::triggered, this, &DeviceCommands::deviceEepromWrite);
    connect(actions.enableConfig, &QAction::triggered, this, &DeviceCommands::hubroToggleConfig);
    connect(actions.deleteAllDevices, &QAction::triggered, this, &DeviceCommands::deleteAllDevices);
    connect(actions.deactivateWaterMeters, &QAction::triggered, this, &DeviceCommands::deactivateZelvo);
    connect(actions.clearErrorLogs, &QAction::triggered, this, &DeviceCommands::clearErrorLogs);
    QAction *keyboardLock = actions.keyboardLock;
    // The entry's text follows the lock the master confirms (MasterReactions).
    connect(keyboardLock, &QAction::triggered, this, [this] {
        // With no master (or a master that is not a HubroItem) the entry does nothing and shows no
        // message.
        HubroItem *master = masterItem();
        if (!master)
            return;
        // The command sent is the opposite of the lock state the master reports now. For example,
        // when the master reports locked, the command is "Unlock keyboard" and
        // setKeyboardLock(false) is called.
        const bool locked = master->isKeyboardLocked();
        const QString command = locked ? tr("Unlock keyboard") : tr("Lock keyboard");
        // A simulated master answers as "Enable config" does; a file has none.
        if (deviceModel->connectionKind() == File) {
            CommandReport::refuse(command, tr("a configuration file has no master to answer it"));
            return;
        }
        master->setKeyboardLock(!locked);
    });
    connect(actions.channelScan, &QAction::triggered, this, [this] {
        HubroItem *master = masterItem();
        if (!master)
            return;
        // The refusal names the command the user would have run, chosen by the master's current
        // scan mode.
        if (deviceModel->connectionKind() == File) {
            CommandReport::refuse(master->isChannelScanMode() ? tr("Stop channel scan") : tr("Channel scan"),
                                  tr("a configuration file has no master to answer it"));
            return;
        }
        // Toggles by the master's reported mode: it starts a scan when none runs and stops a
        // running one.
        if (!master->isChannelScanMode())
            master->startChannelScan();
        else
            master->stopChannelScan();
    });
    // The dock's request reuses statisticsGet, so the dock and the menu act on the same table
    // selection.
    connect(statisticsDock, &StatisticsDock::getStatistics, this, &DeviceCommands::statisticsGet);
    // The status bar said where the run's records go: a run that wrote none says so.
    connect(StatisticsManager::instance(), &StatisticsManager::statisticsFileClosed, this,
            [this](const QString &, int records) {
                // Only a run that wrote nothing replaces the status message. For other counts, the
                // message naming the file stays.
                if (records == 0)
                    statusBar()->showMessage(tr("No radio statistics were recorded"));
            });
}

DeviceCommands::~DeviceCommands()
{
    // Deletes the product-code window opened by onReadProductCode, if one is still held.
    delete productCodeWindow;
}

QList<DeviceItem *> DeviceCommands::selectedRadioDevices() const
{
    // The list keeps the selection model's order, while the set only rejects duplicates.
    QList<DeviceItem *> devices;
    QSet<DeviceItem *> taken;
    const QModelIndexList indexes = currentItemView()->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : indexes) {
        // Only column-0 indexes count, so a row selected across several columns yields its device
        // once.
        if (index.column() != 0)
            continue;
        DeviceItem *device = DeviceTableModel::itemAt(index);
        if (device && !masterDeviceTypes.contains(device->deviceType()) && !taken.contains(device)) {
            taken.insert(device);
            devices.append(device);
        }
    }
    return devices;
}

QList<DeviceItem *> DeviceCommands::selectedDevices() const
{
    // Sorted by device number, so commands run in ascending order. For example, a selection of 12,
    // 3 and 7 gives 3, 7, 12.
    QList<DeviceItem *> devices = selectedRadioDevices();
    std::sort(devices.begin(), devices.end(),
              [](const DeviceItem *a, const DeviceItem *b) { return a->deviceId() < b->deviceId(); });
    return devices;
}

DeviceItem *DeviceCommands::masterDevice() const
{
    // This is the first master-type device in model order, or null when there is none.
    for (DeviceItem *device : deviceModel->devices())
        if (masterDeviceTypes.contains(device->deviceType()))
            return device;
    return nullptr;
}

HubroItem *DeviceCommands::masterItem() const
{
    return qobject_cast<HubroItem *>(masterDevice());
}

bool DeviceCommands::sameType(const QModelIndexList &indexes) const
{
    // Equal to the first means equal to each other.
    if (indexes.isEmpty())
        return true;
    // Every index is compared, other columns included, by its DeviceType role; an empty selection
    // counts as one type.
    const QVariant first = indexes.first().data(DeviceRole::DeviceType);
    for (const QModelIndex &index : indexes)
        if (index.data(DeviceRole::DeviceType) != first)
            return false;
    return true;
}

bool DeviceCommands::isConfigEnabled() const
{
    HubroItem *master = masterItem();
    // The model's device list includes the master, since masterDevice finds it there. For example,
    // with maxDeviceCount 32 and 32 devices listed, configuration is reported as not enabled.
    return master && deviceModel->devices().size() < master->maxDeviceCount();
}

bool DeviceCommands::radioDevicesLinked() const
{
    // Any connection kind other than File and Simulation counts as linked.
    const int kind = deviceModel->connectionKind();
    return kind != File && kind != Simulation;
}

bool DeviceCommands::isSimulation() const
{
    return deviceModel->connectionKind() == Simulation;
}

bool DeviceCommands::refuseWithoutRadioLink(const QString &title)
{
    // Returns true when it refused and warned, so each caller returns at once on true.
    if (radioDevicesLinked())
        return false;
    showWarningMessage(isSimulation() ? tr("The devices of a simulation do not answer requests: this needs a "
                                           "device connected through a master.")
                                      : tr("The devices of a configuration file do not answer requests: this "
                                           "needs a device connected through a master."),
                       title);
    return true;
}

bool DeviceCommands::refuseDeletingInSimulation(const QString &title)
{
    // Same contract as refuseWithoutRadioLink. File connections pass here, because deleteDevices
    // removes their devices locally.
    if (!isSimulation())
        return false;
    showWarningMessage(tr("The devices of a simulation come from its file: remove them from the file."), title);
    return true;
}

void DeviceCommands::setPreferredRs()
{
    const QString command = tr("Set preferred RS");
    const QList<DeviceItem *> selected = selectedDevices();
    QList<DeviceItem *> targets;
    // A target must be online and have a nonzero auxFlag; the refusal text calls these devices
    // reached through a repeater.
    for (DeviceItem *device : selected)
        if (device->isOnline() && device->auxFlag() != 0)
            targets.append(device);
    if (targets.isEmpty()) {
        CommandReport::refuse(command, tr("no selected device is online and reached through a repeater"));
        return;
    }

    QList<DeviceItem *> candidates;
    // The master is offered first, then each online repeater that is not itself among the
    // selection.
    if (DeviceItem *master = masterDevice())
        candidates.append(master);
    const QSet<DeviceItem *> selectedSet(selected.cbegin(), selected.cend());
    for (DeviceItem *device : deviceModel->devices()) {
        if (masterDeviceTypes.contains(device->deviceType()) || !device->isOnline() || selectedSet.contains(device))
            continue;
        if (qobject_cast<DI_AbstractRepeater *>(device))
            candidates.append(device);
    }
    // Candidates are ordered by address. The stable sort keeps devices with equal addresses in the
    // order they were gathered.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const DeviceItem *a, const DeviceItem *b) { return a->address() < b->address(); });

    // Devices may go while the dialog is open.
    const QList<QPointer<DeviceItem>> guardedTargets = guarded(targets);
    const QList<QPointer<DeviceItem>> guardedCandidates = guarded(candidates);

    SetPreferredRSDialog dialog;
    dialog.setModal(true);
    dialog.setDevices(candidates);
    if (UiSeams::execDialog(&dialog) != QDialog::Accepted)
        return;
    DeviceItem *repeater = dialog.selectedDevice();
    // An accepted dialog with no device chosen sends nothing.
    if (!repeater)
        return;
    // The chosen pointer is only compared against the live candidates, never dereferenced first,
    // so a repeater deleted meanwhile is refused before deviceId() is read.
    if (!stillThere(guardedCandidates).contains(repeater)) {
        CommandReport::refuse(command, tr("the chosen repeater is no longer connected"));
        return;
    }
    targets = stillThere(guardedTargets);
    if (targets.isEmpty()) {
        CommandReport::refuse(command, tr("the selected devices are no longer connected"));
        return;
    }
    // The reboot applies the choice: a device reboots only once it took it.
    CommandReport::run(command, targets,
                       {CommandReport::Step::sendData(tr("the repeater's choice"),
                                                      packetBytes({0x00, 0x07, quint8(repeater->deviceId())})),
                        CommandReport::Step::sendData(tr("the reboot"), packetBytes({0x00, 0x02}))});
}

void DeviceCommands::hubroToggleConfig()
{
    // Uses the connection's own master rather than the model's master device; with no connection
    // or no master nothing happens.
    HubroItem *master = connection() ? connection()->master() : nullptr;
    if (!master)
        return;
    const bool switchingOn = !master->isConfigurationMode();
    const int channel = master->currentChannel();
    const QString disableKey = QLatin1String(SettingsKey::DisableExtendedChannelWarning);
    // The warning appears only when configuration is being switched on, the channel is above 3 and
    // the stored setting is not set. For example, channel 5 warns and channel 3 does not.
    if (switchingOn && channel > 3 && !appSettings.value(disableKey).toBool()) {
        QMessageBox box(QMessageBox::Warning, tr("Warning!"),
                        tr("Current channel is: %1. You cannot add devices which are not updated to use channel above "
                           "3. If you experience problems with adding new devices try to change channel to channel 0")
                            .arg(channel),
                        QMessageBox::Ok);
        // The checkbox is owned by the box. Ticking it stores the setting, so later toggles skip
        // the warning.
        box.setCheckBox(new QCheckBox(tr("Disable warning"), &box));
        UiSeams::execDialog(&box);
        if (box.checkBox()->isChecked())
            appSettings.setValue(disableKey, true);
        // The master may have gone while the box was open.
        if (!connection() || connection()->master() != master)
            return;
    }
    // Off until the master has answered: its answer sets the entry again.
    QAction *entry = actions.enableConfig;
    // The entry stays disabled until settle runs. settle then derives the state from
    // isConfigEnabled, so it stays off when there is no master or the device count is at its
    // maximum.
    entry->setEnabled(false);
    const auto settle = [this, entry] { entry->setEnabled(isConfigEnabled()); };
    CommandReport *report = master->toggleConfigurationMode(switchingOn);
    // A null or already finished report means no answer is awaited, so the entry is settled at
    // once.
    if (report && !report->isFinished())
        connect(report, &CommandReport::finished, this, settle);
    else
        settle();
}

void DeviceCommands::deleteAllDevices()
{
    // A simulation is refused here; a configuration file goes on to local removal.
    if (!connection() || refuseDeletingInSimulation(tr("Delete all devices")))
        return;
    if (askQuestion(tr("Are you sure you want to remove all connected devices?"), tr("Confirm required"),
                    QMessageBox::Yes | QMessageBox::Cancel)
        != QMessageBox::Yes)
        return;
    // The connection is checked around the water-meter question, because its box runs an event
    // loop during which the connection may close.
    if (!connection() || !confirmDeletingActiveWaterMeters(connection()) || !connection())
        return;
    deleteDevices(tr("Delete all devices"), connection()->devices());
}

void DeviceCommands::deleteDevices(const QString &command, const QList<DeviceItem *> &devices)
{
    // Without a connection nothing is removed and nothing is reported.
    Connection *current = connection();
    if (!current)
        return;
    if (devices.isEmpty()) {
        CommandReport::refuse(command, tr("no device is listed"));
        return;
    }
    // A file has no device to answer, so each listed device is removed as soon as the removal is
    // reported.
    if (current->connectionType() == File) {
        CommandReport::say(tr("%1: %2 removed from the configuration file").arg(command), devices);
        for (DeviceItem *device : devices)
            current->removeDeviceItem(device);
        return;
    }
    // One request per device; together they answer once.
    const QPointer<Connection> road(current);
    const CommandReport::Gathering gathering;
    for (DeviceItem *device : devices) {
        // The number is captured, not the device pointer, so removal on the acknowledgement never
        // touches a device object that may already be deleted.
        const int number = device->deviceId();
        // The request is the plain delete header followed by the device number as one byte, so
        // numbers above 255 are truncated.
        QByteArray request = plainRequest(PT_DELETE_DEVICE);
        request.append(char(quint8(number)));
        CommandReport::Step step = CommandReport::Step::direct(QString(), request, PT_DELETE_DEVICE_ACK);
        step.answered = [road, number](const Packet &reply) {
            // A device is removed locally only when the reply is the delete acknowledgement; any
            // other reply leaves it listed.
            if (road && packetTypeOf(reply) == PT_DELETE_DEVICE_ACK)
                road->removeDeviceLocally(number);
        };
        CommandReport::run(command, {device}, {step});
    }
}

void DeviceCommands::deactivateZelvo()
{
    if (!connection())
        return;
    // Only online readers are named and deactivated; offline ones are neither asked about nor sent
    // anything.
    const QList<DeviceItem *> meters = activeWaterMeters(connection());
    if (meters.isEmpty()) {
        showInformationMessage(tr("No ZELVO water-meter reader is online: there is nothing to deactivate."),
                               tr("Deactivate all ZELVO"));
        return;
    }
    QStringList names;
    for (const DeviceItem *device : meters)
        names << device->shownName();
    const QList<QPointer<DeviceItem>> guards = guarded(meters);
    // The question lists the readers' names. No, or a connection that closed while the box was
    // open, stops the command before anything is sent.
    if (askQuestion(tr("Are you sure you want to deactivate every online ZELVO water-meter reader (%1)?")
                        .arg(CommandReport::namesText(names)),
                    tr("Confirm required"), QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes
        || !connection())
        return;
    // Only the readers named in the question; one gone meanwhile is skipped.
    // They answer once, together.
    const CommandReport::Gathering gathering;
    // Deactivation is called by method name on each reader still alive after the question.
    for (DeviceItem *device : stillThere(guards))
        QMetaObject::invokeMethod(device, "deactivate");
}

void DeviceCommands::firmwareUpdateDevice()
{
    // An empty selection stops here. A selection of masters only goes on with an empty device
    // list, which DeviceUpdateChoice decides about.
    if (currentItemView()->selectionModel()->selectedIndexes().isEmpty())
        return;
    const QList<DeviceItem *> devices = selectedDevices();
    QStringList names;
    for (const DeviceItem *device : devices)
        names << device->itemTypeName() + QLatin1Char(' ') + QString::number(device->deviceId());
    qDebug() << "DeviceCommands::firmwareUpdateDevice()" << names;
    HubroItem *master = connection() ? connection()->master() : nullptr;
    if (!master)
        return;
    // Not beside an upload or update that runs: the user is told which.
    if (!updateDock->checkIdle())
        return;
    // The choice can hold both ready devices and a refusal. The ready ones are updated and the
    // rest explained in the same run.
    const DeviceUpdateChoice choice = DeviceUpdateChoice::choose(devices, master->firmwareDates());
    // The devices that can take the image update in the dock, where their rows show how it goes.
    if (!choice.ready.isEmpty()) {
        updateDock->show();
        updateDock->raise();
        updateDock->onInternalUpdate(choice.ready, false);
    }
    if (!choice.refusal.isEmpty())
        showInformationDetails(choice.refusal, choice.remedy, tr("Update device"));
}

void DeviceCommands::autoNumber()
{
    HubroItem *master = connection() ? connection()->master() : nullptr;
    if (!master)
        return;
    // The master keeps its address: it is what the block is checked against.
    QList<DeviceItem *> devicesToChange = selectedRadioDevices();
    qDebug() << "devicesToChange.size() =" << devicesToChange.size();
    if (devicesToChange.isEmpty())
        return;

    const QList<QPointer<DeviceItem>> selected = guarded(devicesToChange);
    // Made on first use; it keeps its values while the window lives.
    if (!autoNumberDialog)
        autoNumberDialog = new AutoNumberDialog(window);
    // A rejected dialog, a closed connection or a replaced master stops the numbering.
    if (UiSeams::execDialog(autoNumberDialog) != QDialog::Accepted || !connection() || connection()->master() != master)
        return;
    // Devices that went while the dialog was open are not numbered.
    devicesToChange = stillThere(selected);
    if (devicesToChange.isEmpty())
        return;
    // Start and step are truncated to 8 bits. For example, 300 becomes 44.
    const int start = quint8(autoNumberDialog->start());
    const int step = quint8(autoNumberDialog->step());

    QList<int> extraZones;
    // The extra zones stay in the same order as devicesToChange, one entry per device, each
    // truncated to 8 bits.
    for (DeviceItem *device : devicesToChange)
        extraZones << quint8(device->data(DeviceRole::ExtraAddresses).toUInt());
    QList<DeviceItem *> others;
    QList<AddressAllocation::Occupant> occupants;
    const QSet<DeviceItem *> changing(devicesToChange.cbegin(), devicesToChange.cend());
    // others and occupants are filled in the same order, so the plan's conflict index picks the
    // holder out of others.
    for (DeviceItem *device : connection()->devices()) {
        if (changing.contains(device))
            continue;
        others << device;
        occupants << AddressAllocation::Occupant{device->wiredAddress(),
                                             quint8(device->data(DeviceRole::ExtraAddresses).toUInt())};
    }
    // The plan checks the block from start against the master's device limit, the master's wired
    // address and every other device's occupied addresses.
    const AddressAllocation::BlockPlan plan = AddressAllocation::planBlock(start, step, extraZones, master->maxDeviceCount(),
                                                                   master->wiredAddress(), occupants);
    for (const int extra : plan.extraZones)
        qDebug() << "extraZonesCount =" << extra << "step" << plan.step;
    qDebug() << "Autoaddressing need range [" << start << ":" << plan.end << "]";
    qDebug() << "newAddresses.size() =" << plan.addresses.size();

    switch (plan.result) {
    case AddressAllocation::BlockPlan::OutOfAddressSpace:
        showWarningMessage(tr("Autoaddressing can not be proceeded.\nOut of address space."), tr("Warning"));
        return;
    case AddressAllocation::BlockPlan::TakenByMaster:
    case AddressAllocation::BlockPlan::TakenByDevice: {
        // For a device conflict the index into others names the holder; for a master conflict the
        // master is named.
        const DeviceItem *holder =
            plan.result == AddressAllocation::BlockPlan::TakenByMaster ? master : others.at(plan.conflict);
        showWarningDetails(tr("Autoaddressing can not be proceeded"),
                           tr("Selected address range is already occupied by device: %1").arg(holder->itemTypeName()),
                           tr("Warning"));
        return;
    }
    case AddressAllocation::BlockPlan::Accepted:
        break;
    }

    // The devices may go before the addresses are requested.
    QList<QPointer<DeviceItem>> devices;
    for (DeviceItem *device : devicesToChange)
        devices << device;
    QList<int> addresses = plan.addresses;
    // The timer is tied to this object, so it does not fire once the commands are deleted.
    QTimer::singleShot(AddressAllocation::finishDelay(), this, [this, devices, addresses]() mutable {
        // Addresses are sorted ascending and paired with the devices by position. For example,
        // devices A and B with planned addresses 12 and 10 get 10 and 12.
        std::sort(addresses.begin(), addresses.end());
        // The devices answer once, together.
        const CommandReport::Gathering gathering;
        // The loop stops at the shorter of the two lists.
        for (int i = 0; i < devices.size() && i < addresses.size(); ++i)
            if (devices.at(i))
                devices.at(i)->changeAddress(quint8(addresses.at(i)));
        // The signal is emitted even when some devices were skipped.
        emit devicesRenumbered();
    });
}

void DeviceCommands::deleteDevice()
{
    if (!connection() || currentItemView()->selectionModel()->selectedIndexes().isEmpty())
        return;
    if (refuseDeletingInSimulation(tr("Delete device")))
        return;
    const QList<DeviceItem *> devices = selectedDevices();
    // The questions run event loops: devices, or the connection, may go meanwhile.
    const QList<QPointer<DeviceItem>> guards = guarded(devices);
    // An empty device list skips the question, and deleteDevices then refuses it with "no device
    // is listed".
    if (!devices.isEmpty()
        && askUser(tr("Are you sure you want to delete selected devices?"),
                   tr("%1 devices will be deleted").arg(devices.size()), tr("Attention!"),
                   QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // The water-meter question counts every online reader of the connection, not only the selected
    // ones.
    if (!connection() || !confirmDeletingActiveWaterMeters(connection()) || !connection())
        return;
    // On a linked connection devices are removed only once each acknowledgement arrives. The list
    // read next can therefore still hold the devices just asked to go.
    deleteDevices(tr("Delete device"), stillThere(guards));
    const QList<DeviceItem *> remaining = connection()->devices();
    updateDock->setAvailableDevices(remaining);
    if (!remaining.isEmpty())
        actions.deleteAllDevices->setEnabled(true);
}

void DeviceCommands::deviceSetIndication()
{
    if (refuseWithoutRadioLink(tr("Indication control")))
        return;
    // A new indication control is made for each run, unlike the output control, which is kept as a
    // member.
    DeviceIndicationControl control;
    control.run(selectedDevices());
}

void DeviceCommands::deviceSetOutput()
{
    if (refuseWithoutRadioLink(tr("Output control")))
        return;
    output->run(selectedDevices());
}

void DeviceCommands::deviceEepromRead()
{
    if (refuseWithoutRadioLink(tr("Read device EEPROM")))
        return;
    const QList<DeviceItem *> devices = selectedDevices();
    // EEPROM requests go to the shared manager only when at least one radio device is selected.
    if (!devices.isEmpty())
        DeviceEepromManager::instance()->read(devices);
}

void DeviceCommands::deviceEepromWrite()
{
    if (refuseWithoutRadioLink(tr("Write to device EEPROM")))
        return;
    const QList<DeviceItem *> devices = selectedDevices();
    if (!devices.isEmpty())
        DeviceEepromManager::instance()->write(devices);
}

void DeviceCommands::statisticsReset()
{
    const QList<DeviceItem *> devices = selectedDevices();
    if (devices.isEmpty())
        return;
    const QString command = tr("Reset statistics");
    const QList<QPointer<DeviceItem>> guards = guarded(devices);
    // The counters are gone once reset.
    if (askQuestion(tr("Reset the radio statistics of %n selected device(s)?", nullptr, devices.size()),
                    tr("Reset statistics"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QList<DeviceItem *> remaining = stillThere(guards);
    if (remaining.isEmpty()) {
        CommandReport::refuse(command, tr("the selected devices are no longer connected"));
        return;
    }
    // A reset is refused while a statistics read runs, and this is checked only after the user has
    // confirmed.
    if (StatisticsManager::instance()->isBusy()) {
        CommandReport::refuse(command, tr("radio statistics are being read; reset them once the reading has ended"));
        return;
    }
    // Each device is asked by its number; the devices answer once, together.
    const CommandReport::Gathering gathering;
    for (DeviceItem *device : remaining) {
        // Each device gets its own step: the reset type followed by the device number as one byte,
        // expecting the reset acknowledgement.
        CommandReport::Step step = CommandReport::Step::direct(
            QString(), packetBytes({PT_STATISTIC_RESET, quint8(device->deviceId())}), PT_STATISTIC_RESET_ACK);
        // An error reply is reported as this refusal rather than as a missing answer.
        step.refusals = {{PT_STATISTIC_ERROR, tr("the device answered with an error")}};
        CommandReport::run(command, {device}, {step});
    }
}

void DeviceCommands::clearErrorLogs()
{
    HubroItem *master = masterItem();
    if (!master)
        return;
    // The log is cleared only when the same master is both still alive and still the model's
    // master after the question.
    const QPointer<HubroItem> guard(master);
    if (askQuestion(tr("Clear the master's error log?\nThe events in it cannot be read again."),
                    tr("Clear error logs"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes
        && guard && guard == masterItem())
        guard->clearLog();
}

void DeviceCommands::statisticsGet()
{
    QList<DeviceItem *> readList;
    QStringList refused;
    for (DeviceItem *device : selectedDevices()) {
        const QVersionNumber hardware = device->hardwareVersion();
        const QVersionNumber firmware = device->firmwareVersion();
        // Devices passing the version gate are read. For the rest, one line per model and version
        // pair is listed, so ten alike devices give a single line.
        if (statisticsVersionGate(device->deviceType(), hardware, firmware)) {
            readList << device;
            continue;
        }
        const QString line = device->itemTypeName() + QLatin1Char(' ')
                             + tr("hw. %1 fw. %2").arg(versionToString(hardware), versionToString(firmware));
        if (!refused.contains(line))
            refused << line;
    }
    const QString title = tr("Get statistics");
    const QList<QPointer<DeviceItem>> guards = guarded(readList);
    // When some devices are refused, the message is shown and the devices that passed are still
    // read.
    if (!refused.isEmpty()) {
        // The devices that pass are read all the same.
        showInformationMessage(
            tr("Radio statistic is not supported by that version device\n%1.").arg(refused.join(QLatin1Char('\n'))),
            title);
    } else if (readList.isEmpty()) {
        showInformationMessage(tr("No devices supporting statistics collection selected."), title);
        return;
    }
    statisticsDock->show();
    statisticsDock->raise();
    HubroItem *master = masterItem();
    // The attempt limit is derived from the master's exchange interval, or from 0 when there is no
    // master.
    StatisticsManager::instance()->setMaxAttempts(diagnosticsAttemptLimit(master ? master->exchangeInterval() : 0));
    StatisticsManager *manager = StatisticsManager::instance();
    // Only devices still alive after the message are read.
    manager->read(stillThere(guards));
    // When the read did not start, the status bar is left unchanged.
    if (!manager->isBusy())
        return;
    const QString file = QDir::toNativeSeparators(manager->statisticsFileName());
    // The message gives the records file in native separators, or says that it cannot be opened
    // for writing.
    statusBar()->showMessage(manager->isStatisticsFileOpen()
                                 ? tr("Radio statistics are recorded in %1").arg(file)
                                 : tr("Radio statistics cannot be recorded: %1 does not open for writing").arg(file));
}

void DeviceCommands::lqiTest()
{
    const QList<DeviceItem *> selected = selectedDevices();
    if (selected.isEmpty())
        return;
    QList<LqiCandidate> candidates;
    // Candidates are built in the same order as selected, so the indexes in selection.tested map
    // back to devices.
    for (DeviceItem *device : selected) {
        LqiCandidate candidate;
        candidate.type = device->deviceType();
        candidate.auxValue = device->auxValue();
        candidate.testsThroughRepeater = device->isFeatureSupported(0);
        candidate.modelName = device->itemTypeName();
        candidate.firmware = device->firmwareVersion();
        candidate.hardware = device->hardwareVersion();
        candidates << candidate;
    }
    const LqiSelection selection = selectForLqiTest(candidates);
    QList<DeviceItem *> tested;
    for (int index : selection.tested)
        tested << selected.at(index);
    const QList<QPointer<DeviceItem>> guards = guarded(tested);

    const QString title = tr("LQI test");
    HubroItem *master = masterItem();
    // This message is informational only: the test still starts for the devices that
    // selectForLqiTest chose.
    if (selection.throughRepeater && master && !master->isFeatureSupported(0))
        showInformationMessage(tr("Performing a link quality test for devices operating through a repeater is not "
                                  "available on the current version of the device."),
                               title);
    if (!selection.unsupported.isEmpty())
        showInformationMessage(tr("Performing a link level test is not available for devices of this version "
                                  "operating through a repeater:")
                                   + QStringLiteral("\n\n") + selection.unsupported.join(QLatin1Char('\n')),
                               title);
    // The messages run event loops, so the tested devices are checked again afterwards.
    tested = stillThere(guards);
    if (tested.isEmpty())
        return;
    rssiTestDock->show();
    rssiTestDock->raise();
    // The master is looked up again, because it may have changed while the messages were open.
    master = masterItem();
    LQITestManager::instance()->setTimeout(int(diagnosticsAttemptLimit(master ? master->exchangeInterval() : 0)));
    LQITestManager::instance()->start(tested);
}

void DeviceCommands::onReadProductCode()
{
    const QModelIndexList selected = currentItemView()->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // Only the device of the first selected index is shown.
    DeviceItem *device = DeviceTableModel::itemAt(selected.first());
    if (!device)
        return;
    // One window at a time; it deletes itself when closed.
    if (productCodeWindow)
        productCodeWindow->close();
    productCodeWindow = new ProductCode(device, masterItem());
    productCodeWindow->show();
}

void DeviceCommands::customDeviceMenuTriggered()
{
    qDebug() << "Menu triggered";
    // The sender is an action built by DeviceContextMenu::build, and its code comes from the
    // "action_code" property. A missing property gives 0.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const int code = action->property("action_code").toInt();
    qDebug() << "action valid";
    const QModelIndexList indexes = currentItemView()->selectionModel()->selectedIndexes();
    qDebug().noquote() << QStringLiteral("devices selected: %1").arg(indexes.size());
    // Taken before the first action runs: an action's dialog may change the
    // selection or remove devices.
    QList<QPointer<DeviceItem>> devices;
    // Indexes other than column 0 are skipped, so a row selected across several columns is acted
    // on once.
    for (const QModelIndex &index : indexes)
        if (index.column() == 0)
            devices << QPointer<DeviceItem>(DeviceTableModel::itemAt(index));
    // The command to every selected device answers once for all of them.
    const CommandReport::Gathering gathering;
    for (const QPointer<DeviceItem> &device : qAsConst(devices)) {
        qDebug() << "getting next device";
        if (!device) {
            qDebug() << "Can't get device pointer";
            continue;
        }
        // The erase question is asked before each device. Refusing stops the whole loop, after the
        // earlier devices in it were already sent the action.
        if (code == HubroItem::EraseFlashAction
            && askQuestion(tr("Flash erasing.\nAll settings and all backups will be removed.\nDo you want to proceed?"),
                           tr("Flash erasing"), QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        // The device is checked again, because the question's event loop may have deleted it.
        if (!device)
            continue;
        qDebug() << "running action";
        device->executeAction(code);
    }
}

void DeviceCommands::itemViewContextMenuRequested(const QPoint &pos)
{
    // The sender is the item view whose customContextMenuRequested signal arrived; with another
    // sender nothing is shown.
    auto *view = qobject_cast<QAbstractItemView *>(sender());
    if (!view)
        return;
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid())
        return;
    DeviceItem *clicked = DeviceTableModel::itemAt(index);
    if (!clicked)
        return;

    DeviceContextMenu::Context context;
    context.clicked = clicked;
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    // context.selected gets one entry per selected index, not per device, so a row selected across
    // columns appears more than once.
    for (const QModelIndex &selectedIndex : selected)
        context.selected << DeviceTableModel::itemAt(selectedIndex);
    context.sameType = sameType(selected);
    const HubroItem *master = masterItem();
    context.autoNumberSupported =
        master && DeviceContextMenu::autoNumberSupported(master->deviceType(), master->hardwareVersion());
    context.configEnabled = isConfigEnabled();
    // This counts selected radio devices only, since masters are left out, and the count guides
    // the menu's radio entries.
    context.selectedRadioDevices = selectedDevices().size();
    context.linked = radioDevicesLinked();
    context.deletable = !isSimulation();

    QMenu menu(window);
    // The callback connects each custom action the menu builds to customDeviceMenuTriggered.
    DeviceContextMenu::build(&menu, context, actions, [this](QAction *action) {
        connect(action, &QAction::triggered, this, &DeviceCommands::customDeviceMenuTriggered);
    });
    // The position is in the viewport's coordinates for every item view.
    DeviceContextMenu::run(&menu, view->viewport()->mapToGlobal(pos));
}
