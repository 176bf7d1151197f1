/*
 * Fills a list with masters reported by discovery agents that start one at a time: each agent's
 * discoveryFinished starts the next through onDiscoveryFinished, until the queue is empty. Each
 * entry keeps its DiscoveredDevice record and master type in item data roles. Bluetooth entries
 * also keep an address, an id and a name, so later advertisements and removals can find them. The
 * scanning flag runs through the whole flow: while it is set, Bluetooth entries cannot be opened
 * and both search buttons stay off. Typed port paths are checked, stored in settings and handed to
 * every port agent before each run; ports that gave no entry are named under the list. A label
 * over the list's viewport says whether the search runs or found nothing whenever no entry is
 * visible.
 */
#include "opendevicedialog.h"
#include "ui_opendevicedialog.h"

#include "appglobals.h"
#include "blelibraries.h"
#include "blockingboxes.h"
#include "bluetoothdevicediscoveryagent.h"
#include "devicediscoveryagent.h"
#include "kastreldevicediscoveryagent.h"
#include "portdiscoveryagent.h"
#include "serialdevicediscoveryagent.h"
#include "settings.h"
#include "uiseams.h"

#include <QDebug>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidgetItem>
#include <QVBoxLayout>
#include <QStandardPaths>

#include <algorithm>

namespace {
// Where the help text's links lead.
const QString SupportPage = QStringLiteral("https://support.zorvo.invalid/zentar/configurator");
const QString Hubro32Driver = QStringLiteral("https://support.zorvo.invalid/zentar/drivers/hubro32");
const QString Hubro125Driver = QStringLiteral("https://support.zorvo.invalid/zentar/drivers/hubro125");

const char PasswordIcon[] = ":/icons/images/icons/password.png";

// A function-local static, so a factory can be set before any dialog exists; it stays empty until
// set, and the constructor then falls back to defaultAgents().
OpenDeviceDialog::AgentFactory &agentFactory()
{
    static OpenDeviceDialog::AgentFactory factory;
    return factory;
}

// The agents have no parent: the dialog deletes every non-null one through its agents list in the
// destructor.
OpenDeviceDialog::Agents defaultAgents()
{
    OpenDeviceDialog::Agents made;
    if (BleLibraries::available())
        made.bluetooth = new BluetoothDeviceDiscoveryAgent;
    made.serial = new SerialDeviceDiscoveryAgent;
    made.kastrel = new KastrelDeviceDiscoveryAgent;
    return made;
}

// A null item gives a default-constructed record, so selectedDevice() with nothing selected
// returns an empty record.
DiscoveredDevice recordOf(const QListWidgetItem *item)
{
    return item ? item->data(OpenDeviceDialog::RecordRole).value<DiscoveredDevice>() : DiscoveredDevice();
}

// Decided by the stored record's connection type, not by the Bluetooth roles.
bool isBluetoothEntry(const QListWidgetItem *item)
{
    return item && recordOf(item).connectionType == Bluetooth;
}
} // namespace

// A value outside the five cases falls through the switch and gives an empty string.
QString connectionTypeName(ConnectionType type)
{
    switch (type) {
    case Serial:
        return QObject::tr("Serial");
    case Kastrel:
        return QObject::tr("Kastrel");
    case Bluetooth:
        return QObject::tr("Bluetooth");
    case File:
        return QObject::tr("File");
    case Simulation:
        return QObject::tr("Simulation");
    }
    return QString();
}

// Only dialogs constructed afterwards use it; an open dialog keeps the agents it made.
void OpenDeviceDialog::setAgentFactory(AgentFactory factory)
{
    agentFactory() = std::move(factory);
}

OpenDeviceDialog::OpenDeviceDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(new Ui::OpenDeviceDialog)
{
    // Done before any record is wrapped in a QVariant for the items.
    registerDiscoveredDeviceMetaType();
    ui->setupUi(this);
    ui->lblPortState->setTextFormat(Qt::PlainText); // the ports typed, shown as they are
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // Open stays off until deviceSelected() finds an entry that may be opened.
    ui->pbOpen->setEnabled(false);
    ui->lblBLE->setEnabled(false);
    ui->lblBleState->hide();

    // Over the list's empty area: the list itself paints nothing there.
    searchState = new QLabel(ui->lwDevices->viewport());
    // The label is a child of the viewport, so it sits inside the list's area and moves with it.
    searchState->setObjectName(QStringLiteral("lblSearchState"));
    searchState->setAlignment(Qt::AlignCenter);
    searchState->setWordWrap(true);
    searchState->setEnabled(false);
    // A layout on the viewport centres the label and resizes it with the list.
    auto *stateLayout = new QVBoxLayout(ui->lwDevices->viewport());
    stateLayout->addWidget(searchState);
    // Adding, removing or clearing rows each decide again whether the label shows.
    connect(ui->lwDevices->model(), &QAbstractItemModel::rowsInserted, this, &OpenDeviceDialog::showSearchState);
    connect(ui->lwDevices->model(), &QAbstractItemModel::rowsRemoved, this, &OpenDeviceDialog::showSearchState);
    connect(ui->lwDevices->model(), &QAbstractItemModel::modelReset, this, &OpenDeviceDialog::showSearchState);

    // Double-click and activation both go through tryAcceptItem, which refuses a Bluetooth entry
    // while the scan runs.
    connect(ui->lwDevices, &QListWidget::itemDoubleClicked, this, &OpenDeviceDialog::tryAcceptItem);
    connect(ui->lwDevices, &QListWidget::itemActivated, this, &OpenDeviceDialog::tryAcceptItem);
    connect(ui->lwDevices, &QListWidget::itemSelectionChanged, this, &OpenDeviceDialog::deviceSelected);
    connect(ui->pbFailedToConnect, &QPushButton::clicked, this, &OpenDeviceDialog::showHelpDialog);
    // Accepts directly; the button is only enabled when deviceSelected() allows it.
    connect(ui->pbOpen, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pbRescan, &QPushButton::clicked, this, &OpenDeviceDialog::startDiscovery);
    connect(ui->pbViewConfig, &QPushButton::clicked, this, &OpenDeviceDialog::openFile);
    connect(ui->pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pbSearchPort, &QPushButton::clicked, this, &OpenDeviceDialog::searchTypedPort);
    // Enter in the path searches it: the dialog's default button would connect.
    ui->lePortPath->installEventFilter(this);

    // A set factory wins; its fields may be null, and each null agent is skipped.
    const Agents made = agentFactory() ? agentFactory()() : defaultAgents();
    for (DeviceDiscoveryAgent *agent : {made.serial, made.kastrel}) {
        if (!agent)
            continue;
        // QOverload picks the one-argument slot, because onDeviceDiscovered is overloaded.
        connect(agent, &DeviceDiscoveryAgent::deviceDiscovered, this,
                QOverload<const DiscoveredDevice &>::of(&OpenDeviceDialog::onDeviceDiscovered));
        connect(agent, &DeviceDiscoveryAgent::discoveryFinished, this, &OpenDeviceDialog::onDiscoveryFinished);
    }
    if (DeviceDiscoveryAgent *ble = made.bluetooth) {
        connect(ble, &DeviceDiscoveryAgent::discoveryFinished, this, &OpenDeviceDialog::onDiscoveryFinished);
        // These connections go by signature strings and are resolved at run time: a signature the
        // agent lacks is not a compile error.
        connect(ble, SIGNAL(deviceDiscovered(DiscoveredDevice, QString, QString, QString)), this,
                SLOT(onDeviceDiscovered(DiscoveredDevice, QString, QString, QString)));
        connect(ble, SIGNAL(advReceived(QString, QString)), this, SLOT(onAdvReceived(QString, QString)));
        connect(ble, SIGNAL(deviceRemoved(QString)), this, SLOT(onRemovedReceived(QString)));
        connect(ble, SIGNAL(removeInactive()), this, SLOT(onRemoveInactive()));
        // unavailable(QString) is optional: it is connected only when the agent declares it.
        if (ble->metaObject()->indexOfSignal("unavailable(QString)") >= 0)
            connect(ble, SIGNAL(unavailable(QString)), this, SLOT(onBluetoothUnavailable(QString)));
        // The Bluetooth agent goes in first; since runs take agents from the end, the order is
        // wired bus, serial, then Bluetooth.
        agents << ble;
    } else if (!BleLibraries::available()) {
        qWarning().noquote() << QStringLiteral("Current OS do not support Bluetooth connection with device");
        bluetoothAbsent = tr("this build of the program has no Bluetooth LE support");
    }
    for (DeviceDiscoveryAgent *agent : {made.serial, made.kastrel})
        if (agent)
            agents << agent;

    // The ports typed in earlier runs that are still there are searched
    // again; the newest is offered in the field.
    for (const QString &path : appSettings.value(QLatin1String(SettingsKey::TypedPorts)).toStringList())
        if (!path.isEmpty() && !typedPorts.contains(path) && typedPortProblem(path).isEmpty())
            typedPorts << path;
    // value(0) gives an empty field when no typed port survived.
    ui->lePortPath->setText(typedPorts.value(0));

    // The first run starts as soon as the dialog is built.
    startDiscovery();
}

OpenDeviceDialog::~OpenDeviceDialog()
{
    // A port agent still probing may hold the very port the chosen entry
    // opens next: its destructor ends the run and waits for its thread.
    qDeleteAll(agents);
    // The list empties its model as it goes: no search state for it.
    ui->lwDevices->model()->disconnect(this);
    // The UI goes last, after the agents and the model's connections to this dialog are gone.
    delete ui;
}

// ---------------------------------------------------------------- the result

DiscoveredDevice OpenDeviceDialog::selectedDevice() const
{
    // value(0) is null when nothing is selected, which recordOf turns into an empty record.
    return recordOf(ui->lwDevices->selectedItems().value(0));
}

MasterType OpenDeviceDialog::selectedMasterType() const
{
    const QListWidgetItem *item = ui->lwDevices->selectedItems().value(0);
    if (!item)
        return MasterOrdinary;
    bool ok = false;
    // File entries made by openFile() carry no MasterTypeRole; toInt then fails and the type is
    // MasterOrdinary.
    const int type = item->data(MasterTypeRole).toInt(&ok);
    return ok ? MasterType(type) : MasterOrdinary;
}

// ---------------------------------------------------------------- entries

QString OpenDeviceDialog::entryText(const DiscoveredDevice &device, const QString &model)
{
    // Port entries show their address, the port or port:bus; the others show the connection kind.
    // A Serial record at COM3 with serial 1234 and model X reads "COM3. X (s/n: 1234)".
    const bool portEntry = device.connectionType == Serial || device.connectionType == Kastrel;
    const QString where = portEntry ? device.address : connectionTypeName(device.connectionType);
    // For a Bluetooth connection or a device with the bluetooth module, the model passed in is
    // ignored and the Bluetooth master type's name is used.
    const bool bluetoothMaster =
        device.connectionType == Bluetooth || (device.modules & DiscoveredDevice::bluetooth);
    const QString name = bluetoothMaster ? deviceTypeName(BluetoothMasterType) : model;
    // Serial 0 is shown as "unknown".
    const QString serial = device.serialNumber != 0 ? QString::number(device.serialNumber) : tr("unknown");
    return tr("%1. %2 (s/n: %3)").arg(where, name, serial);
}

MasterType OpenDeviceDialog::masterTypeOf(const DiscoveredDevice &device)
{
    const QVersionNumber &version = device.hardwareVersion;
    // A major version of 7 or more, or any non-zero device type, gives MasterOrdinary; type 0 with
    // version 6.2, or with an empty version, gives MasterHubro32Slow.
    if ((version.segmentCount() > 0 && version.majorVersion() >= 7) || device.deviceType != 0)
        return MasterOrdinary;
    return MasterHubro32Slow;
}

QListWidgetItem *OpenDeviceDialog::addEntry(const QString &text, const DiscoveredDevice &device, MasterType type)
{
    // The list takes ownership once addItem runs.
    auto *item = new QListWidgetItem(text);
    item->setData(RecordRole, QVariant::fromValue(device));
    item->setData(MasterTypeRole, int(type));
    if (device.passwordEnabled)
        item->setIcon(QIcon(QString::fromLatin1(PasswordIcon)));
    // Bluetooth entries stay grey during the scan; onDiscoveryFinished turns them black.
    if (device.connectionType == Bluetooth)
        item->setForeground(Qt::darkGray);
    ui->lwDevices->addItem(item);
    return item;
}

void OpenDeviceDialog::onDeviceDiscovered(const DiscoveredDevice &device)
{
    // Measured before adding, so "first" means the list was empty when this device arrived.
    const bool first = ui->lwDevices->count() == 0;
    // A device in update mode gets one ordinary entry with fixed model text, whatever its modules.
    if (device.updateMode != 0) {
        addEntry(entryText(device, tr("Zentar-HUBRO32 - Updating firmware")), device, MasterOrdinary);
    } else {
        const MasterType type = masterTypeOf(device);
        const QString model = deviceTypeName(device.deviceType);
        // A device with both modules gives two entries that share one record but differ in master
        // type; a device with neither gives one entry.
        const bool asMaster = device.modules & DiscoveredDevice::wireloop;
        const bool asTrombel = device.modules & DiscoveredDevice::kastrel;
        if (asMaster)
            addEntry(entryText(device, model), device, type);
        if (asTrombel)
            addEntry(entryText(device, tr("Zentar-TROMBEL")), device, MasterTrombel);
        if (!asMaster && !asTrombel)
            addEntry(entryText(device, model), device, type);
    }
    // The run's first master is chosen, also when it gave two entries.
    if (first)
        ui->lwDevices->setCurrentRow(0);
}

void OpenDeviceDialog::onDeviceDiscovered(const DiscoveredDevice &device, const QString &deviceName,
                                          const QString &deviceAddress, const QString &deviceId)
{
    // Update-mode devices, and devices without the bluetooth module, get no entry from this agent.
    if (device.updateMode != 0 || !(device.modules & DiscoveredDevice::bluetooth))
        return;
    QListWidgetItem *item = addEntry(entryText(device, deviceName), device, MasterOrdinary);
    qDebug().noquote() << QStringLiteral("OpenDeviceDialog::onDeviceDiscovered deviceAddress =") << deviceAddress;
    // Address, id and name are kept for onAdvReceived, onRemovedReceived and rebuilding the text.
    item->setData(BleAddressRole, deviceAddress);
    item->setData(BleIdRole, deviceId);
    item->setData(BleNameRole, deviceName);
    // Hidden until a serial is known; an advertisement may supply it later.
    item->setHidden(device.serialNumber == 0);
    // addItem already re-ran the search state while the item was visible; it runs again now that
    // the item may be hidden.
    showSearchState();
    // The Bluetooth label lights up once any Bluetooth entry was added.
    ui->lblBLE->setEnabled(true);
}

void OpenDeviceDialog::onAdvReceived(const QString &deviceAddress, const QString &info)
{
    for (int row = 0; row < ui->lwDevices->count(); ++row) {
        QListWidgetItem *item = ui->lwDevices->item(row);
        // The address is matched ignoring case, and each entry takes only its first advertisement.
        if (item->data(AdvertisedRole).toInt() == 1
            || item->data(BleAddressRole).toString().compare(deviceAddress, Qt::CaseInsensitive) != 0)
            continue;
        DiscoveredDevice device = recordOf(item);
        // Parts without ": " are skipped. "device type: 3, serial: 1234, password: 1" sets type 3,
        // serial 1234 and the password flag.
        const QStringList parts = info.split(QStringLiteral(", "));
        for (const QString &part : parts) {
            const int colon = part.indexOf(QStringLiteral(": "));
            if (colon < 0)
                continue;
            const QString value = part.mid(colon + 2);
            if (part.contains(QLatin1String("device type")))
                device.deviceType = uint8_t(value.toUInt());
            else if (part.contains(QLatin1String("serial")))
                device.serialNumber = value.toUInt();
            else if (part.contains(QLatin1String("password")))
                device.passwordEnabled = value == QLatin1String("1");
        }
        // The record is written back, since recordOf returned a copy.
        item->setData(RecordRole, QVariant::fromValue(device));
        item->setText(entryText(device, item->data(BleNameRole).toString()));
        item->setIcon(device.passwordEnabled ? QIcon(QString::fromLatin1(PasswordIcon)) : QIcon());
        item->setData(AdvertisedRole, 1);
        // A failed number parse leaves serial 0 and keeps the entry hidden.
        item->setHidden(device.serialNumber == 0);
    }
    // Runs once after the loop, because only hiding or showing changed, not the rows.
    showSearchState();
}

void OpenDeviceDialog::onRemoveInactive()
{
    // Goes backwards so takeItem does not shift rows still to be checked.
    for (int row = ui->lwDevices->count() - 1; row >= 0; --row) {
        QListWidgetItem *item = ui->lwDevices->item(row);
        // Only Bluetooth entries that never got an advertisement are removed.
        if (isBluetoothEntry(item) && item->data(AdvertisedRole).toInt() != 1)
            delete ui->lwDevices->takeItem(row);
    }
}

void OpenDeviceDialog::onBluetoothUnavailable(const QString &reason)
{
    // It stays shown until the next startDiscovery clears it.
    ui->lblBleState->setText(tr("Bluetooth LE masters cannot be listed: %1.").arg(reason));
    ui->lblBleState->show();
}

void OpenDeviceDialog::onRemovedReceived(const QString &deviceId)
{
    // An empty id only refreshes the Open button.
    deviceSelected();
    if (deviceId.isEmpty())
        return;
    // Only the first entry with that id is removed.
    for (int row = 0; row < ui->lwDevices->count(); ++row) {
        if (ui->lwDevices->item(row)->data(BleIdRole).toString() == deviceId) {
            delete ui->lwDevices->takeItem(row);
            return;
        }
    }
    qWarning().noquote() << QStringLiteral("Not found for remove ") + deviceId;
}

// ---------------------------------------------------------------- the discovery run

void OpenDeviceDialog::startDiscovery()
{
    // Set before clearing, so the reset from clear() already shows "Searching".
    scanning = true;
    ui->lwDevices->clear();
    ui->pbRescan->setEnabled(false);
    ui->pbSearchPort->setEnabled(false);
    ui->lblPortState->clear();
    ui->lblBleState->clear();
    ui->lblBleState->hide();
    if (!bluetoothAbsent.isEmpty())
        onBluetoothUnavailable(bluetoothAbsent);
    // Only agents that are PortDiscoveryAgents get the typed ports.
    for (DeviceDiscoveryAgent *agent : qAsConst(agents))
        if (auto *ports = qobject_cast<PortDiscoveryAgent *>(agent))
            ports->setExtraPorts(typedPorts);
    ui->pbOpen->setEnabled(false);
    ui->lblBLE->setEnabled(false);
    // A copy serves as the queue, so agents stays whole for the destructor and for later runs.
    pendingAgents = agents;
    showSearchState();
    // Starts the first queued agent; with no agents at all the run ends here at once.
    onDiscoveryFinished(-1);
}

QString OpenDeviceDialog::searchStateText() const
{
    // isVisibleTo works while the dialog itself is not yet shown.
    return searchState->isVisibleTo(ui->lwDevices) ? searchState->text() : QString();
}

void OpenDeviceDialog::showSearchState()
{
    bool anyShown = false;
    // Stops at the first visible entry.
    for (int row = 0; row < ui->lwDevices->count() && !anyShown; ++row)
        anyShown = !ui->lwDevices->item(row)->isHidden();
    searchState->setText(scanning ? tr("Searching for devices...") : tr("No device found"));
    searchState->setVisible(!anyShown);
}

void OpenDeviceDialog::onDiscoveryFinished(int state)
{
    Q_UNUSED(state)
    if (!pendingAgents.isEmpty()) {
        // Each finished run starts the agent at the end of the queue and returns.
        pendingAgents.takeLast()->start();
        return;
    }
    scanning = false;
    ui->pbRescan->setEnabled(true);
    ui->pbSearchPort->setEnabled(true);
    // Typed ports that no entry answers on. Typed "COM5" is matched by "COM5" or "COM5:3", but not
    // by "COM50".
    QStringList silent = typedPorts;
    for (int row = 0; row < ui->lwDevices->count(); ++row) {
        QListWidgetItem *item = ui->lwDevices->item(row);
        if (isBluetoothEntry(item))
            item->setForeground(Qt::black);
        // A wired-bus entry's address is the port, a colon and the bus address.
        const QString address = recordOf(item).address;
        silent.erase(std::remove_if(silent.begin(), silent.end(),
                                    [&address](const QString &port) {
                                        return address == port || address.startsWith(port + QLatin1Char(':'));
                                    }),
                     silent.end());
    }
    if (!silent.isEmpty())
        ui->lblPortState->setText(tr("No master answered on %1").arg(silent.join(QStringLiteral(", "))));
    showSearchState();
    deviceSelected();
}

// ---------------------------------------------------------------- choosing

void OpenDeviceDialog::deviceSelected()
{
    // An empty list leaves Open as startDiscovery left it, disabled.
    if (ui->lwDevices->count() == 0)
        return;
    const QListWidgetItem *item = ui->lwDevices->selectedItems().value(0);
    // A Bluetooth entry cannot be opened until the scan has ended.
    if (!item || (isBluetoothEntry(item) && scanning)) {
        ui->pbOpen->setEnabled(false);
        return;
    }
    ui->pbOpen->setEnabled(true);
    // Focus moves to Open so that Enter opens the entry.
    ui->pbOpen->setFocus();
}

void OpenDeviceDialog::tryAcceptItem(QListWidgetItem *item)
{
    if (!item || (scanning && isBluetoothEntry(item)))
        return;
    accept();
}

QString OpenDeviceDialog::fileDialogStart()
{
    const QString last = appSettings.value(QLatin1String(SettingsKey::ConfigFileName)).toString();
    // Starts at the last configuration file, else the documents folder.
    return last.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : last;
}

QString OpenDeviceDialog::selectConfigurationFile(QWidget *parent)
{
    return UiSeams::getOpenFileName(parent, tr("Select configuration file"), fileDialogStart(),
                                    tr("Config files(*.conf)"));
}

void OpenDeviceDialog::openFile()
{
    // Simulation files are offered too: the dialog opens both kinds.
    const QString path = UiSeams::getOpenFileName(this, tr("Select configuration file"), fileDialogStart(),
                                                  tr("Config files(*.conf)") + QStringLiteral(";;")
                                                      + tr("Simulation files(*.sim)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        showWarningMessage(tr("Failed to open file: %1\nFile not found").arg(path), tr("Warning"));
        return;
    }
    // Compared case by case, so a ".CONF" file is reported as unknown.
    const QString suffix = QFileInfo(path).suffix();
    DiscoveredDevice device;
    if (suffix == QLatin1String("conf")) {
        device.connectionType = File;
    } else if (suffix == QLatin1String("sim")) {
        device.connectionType = Simulation;
    } else {
        showWarningMessage(tr("Failed to open file: %1\nUnknown file format").arg(path), tr("Warning"));
        return;
    }
    device.address = path;

    // The file entry is added and made current so selectedDevice() returns it; with no
    // MasterTypeRole its type reads as MasterOrdinary.
    auto *item = new QListWidgetItem;
    item->setData(RecordRole, QVariant::fromValue(device));
    ui->lwDevices->addItem(item);
    ui->lwDevices->setCurrentItem(item);
    // Stored only for a file that is accepted.
    appSettings.setValue(QLatin1String(SettingsKey::ConfigFileName), path);
    accept();
}

bool OpenDeviceDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lePortPath && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (ui->pbSearchPort->isEnabled())
                searchTypedPort();
            // Enter is swallowed even while the search button is off, so it never reaches the
            // dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {
// Typed ports remembered for later dialogs.
constexpr int KeptTypedPorts = 8;
} // namespace

QString OpenDeviceDialog::typedPortProblem(const QString &path)
{
    const QFileInfo info(path);
    // A path that does not exist is reported before its kind is checked.
    if (!info.exists())
        return tr("The port %1 does not exist.").arg(path);
    // A serial port is a device file: a folder or a regular file is none.
    if (info.isDir() || info.isFile())
        return tr("%1 is not a serial port.").arg(path);
    return QString();
}

void OpenDeviceDialog::searchTypedPort()
{
    const QString path = ui->lePortPath->text().trimmed();
    // Ignored while a run is going.
    if (path.isEmpty() || scanning)
        return;
    const QString problem = typedPortProblem(path);
    if (!problem.isEmpty()) {
        showWarningMessage(problem, tr("Warning"));
        return;
    }
    // Kept for every later run of this dialog and for later dialogs; the
    // newest first.
    typedPorts.removeAll(path);
    typedPorts.prepend(path);
    // Only the newest KeptTypedPorts go to settings; this dialog keeps them all.
    appSettings.setValue(QLatin1String(SettingsKey::TypedPorts), QStringList(typedPorts.mid(0, KeptTypedPorts)));
    startDiscovery();
}

void OpenDeviceDialog::showHelpDialog()
{
    // The nine-argument arg fills %1 to %9; the second arg then fills %10, the lowest placeholder
    // left.
    const QString text =
        QStringLiteral("<p>%1</p><p>%2</p><p>%3 <a href=\"%4\">%5</a></p><p>%6 <a href=\"%7\">%8</a>, "
                       "<a href=\"%9\">%10</a></p>")
            .arg(tr("If you are unable to establish a connection with the device, follow these steps:"),
                 tr("1. Make sure the USB cable is working and, if present, test the connection with a "
                    "different cable."),
                 tr("2. Make sure you have the latest version of the Zentar Configurator software installed. It "
                    "can be downloaded from the support page:"),
                 SupportPage, tr("Click here"), tr("3. Reinstall the device driver from the support page:"),
                 Hubro32Driver, tr("Download for HUBRO32"), Hubro125Driver)
            .arg(tr("Download for HUBRO125"));
    // Wrapped as rich text so that the links show as links.
    showInformationMessage(RichText{text}, tr("Failed to connect?"));
}
