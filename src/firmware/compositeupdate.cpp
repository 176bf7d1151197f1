#include "compositeupdate.h"

#include "appglobals.h"
#include "deviceitem.h"
#include "droppedfiles.h"
#include "hubroitem.h"
#include "messageboxes.h"
#include "screenfit.h"
#include "settings.h"
#include "uiseams.h"
#include "versiontext.h"

#include "ui_compositeupdate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

// Where the support service is reached; a placeholder domain until one is given.
const char SupportLink[] = "https://support.zorvo.invalid";

QString versionText(quint16 word)
{
    return versionToString(versionOfPackedWord(word));
}

HUBRO32BootSectionHeader_t headerOf(const QTableWidgetItem *item)
{
    return item ? item->data(CompositeUpdate::HeaderRole).value<HUBRO32BootSectionHeader_t>()
                : HUBRO32BootSectionHeader_t();
}

// Same firmware row: type, hardware, firmware, build number and build time.
bool sameRow(const HUBRO32BootSectionHeader_t &a, const HUBRO32BootSectionHeader_t &b)
{
    return a.deviceType == b.deviceType && a.hardwareVersion == b.hardwareVersion
           && a.firmwareVersion == b.firmwareVersion && a.buildNumber == b.buildNumber && a.buildTime == b.buildTime;
}

QString rowName(int type)
{
    switch (type) {
    case 0:
        return CompositeUpdate::tr("HUBRO32 RADIO");
    case 40:
        return CompositeUpdate::tr("HUBRO125 RADIO");
    case 1:
        return CompositeUpdate::tr("HUBRO32 CORE");
    case 41:
    case 141:
        return CompositeUpdate::tr("HUBRO125 CORE");
    default:
        return deviceTypeName(type);
    }
}

bool isNamedSection(int type)
{
    return type == 0 || type == 40 || type == 1 || type == 41 || type == 141;
}

int shownAddress(const DeviceItem *device)
{
    return device->isWireloopAddressing() ? device->wireloopAddress() : device->address();
}

} // namespace

bool CompositeUpdate::VorlOrder::operator()(const pVORL &a, const pVORL &b) const
{
    const QByteArray ha = a ? a->rawHeader() : QByteArray();
    const QByteArray hb = b ? b->rawHeader() : QByteArray();
    if (ha != hb)
        return ha < hb;
    return a.data() < b.data();
}

CompositeUpdate::CompositeUpdate(const HUBRO32BootSectionHeader_t &savedHeader, const QList<DeviceItem *> &devices,
                                 HubroItem *master, QWidget *parent)
    : QWidget(parent), savedHeader(savedHeader), master(master)
{
    registerBootSectionHeaderMetaType();
    qRegisterMetaType<QList<DeviceItem *>>();
    qRegisterMetaType<FirmwareMap>("FirmwareMap");
    for (DeviceItem *device : devices)
        this->devices << device;
    buildForm();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setAcceptDrops(true);
    restoreGeometry(appSettings.value(QLatin1String(SettingsKey::GeometryUpdateWidget)).toByteArray());

    ui->pbSelectAll->setEnabled(false);
    ui->cbDevices->setEnabled(false);
    // Over the rows only: the column titles stay readable.
    overlayLabel = new QLabel(tr("All devices of this type are not connected"), ui->twDevices->viewport());
    overlayLabel->setObjectName(QStringLiteral("overlayLabel"));
    overlayLabel->setAlignment(Qt::AlignCenter);
    overlayLabel->hide();
    ui->twDevices->viewport()->installEventFilter(this);
    ui->cbFastMode->hide();
    ui->lblRefreshTime->hide();
    ui->twFirmwares->setColumnHidden(3, true);
    ui->twDevices->setColumnHidden(5, true);

    if (master && (master->deviceType() & 0xFF) == 0)
        ui->rbOfflineMode->setEnabled(master->hardwareVersion().majorVersion() >= 8);

    connect(ui->pbOpen, &QPushButton::clicked, this, &CompositeUpdate::openFiles);
    connect(ui->pbUpdate, &QPushButton::clicked, this, &CompositeUpdate::startUpdate);
    connect(ui->pbCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->rbPackageMode, &QRadioButton::clicked, this, &CompositeUpdate::switchToPackage);
    connect(ui->rbOfflineMode, &QRadioButton::clicked, this, &CompositeUpdate::switchToOffline);
    connect(ui->pbSelectAll, &QPushButton::clicked, this, &CompositeUpdate::selectAll);
    queueItemChanges(ui->twDevices, &CompositeUpdate::onDeviceItemChanged);
    connect(ui->cbDevices, &QCheckBox::clicked, this, &CompositeUpdate::onDevicesCheckClicked);
    connect(ui->twFirmwares, &QTableWidget::itemSelectionChanged, this, &CompositeUpdate::fillDevices);
    queueItemChanges(ui->twFirmwares, &CompositeUpdate::onFirmwareItemChanged);
    connect(ui->twFirmwares, &QTableWidget::itemDoubleClicked, this, &CompositeUpdate::onFirmwareDoubleClicked);

    showSavedFirmware();
}

CompositeUpdate::~CompositeUpdate()
{
    delete ui;
}

void CompositeUpdate::queueItemChanges(QTableWidget *table, void (CompositeUpdate::*handler)(QTableWidgetItem *))
{
    // Handled once the event loop turns; the row may be gone by then (the
    // tables are rebuilt as devices and the master come and go), so the item
    // is found again through a persistent index rather than kept.
    connect(table, &QTableWidget::itemChanged, this, [this, table, handler](QTableWidgetItem *item) {
        const QPersistentModelIndex index(table->model()->index(item->row(), item->column()));
        QMetaObject::invokeMethod(
            this,
            [this, table, handler, index] {
                if (QTableWidgetItem *changed = index.isValid() ? table->item(index.row(), index.column()) : nullptr)
                    (this->*handler)(changed);
            },
            Qt::QueuedConnection);
    });
}

void CompositeUpdate::buildForm()
{
    ui = new Ui::CompositeUpdate;
    ui->setupUi(this);
    fitHeaderTitles(ui->twFirmwares->horizontalHeader());
    fitHeaderTitles(ui->twDevices->horizontalHeader());
}

// ---------------------------------------------------------------- matching

int CompositeUpdate::matchFirmware(const HUBRO32BootSectionHeader_t &header, const DeviceItem *device) const
{
    return matchLevel(header, deviceFactsOf(device), masterFactsOf(master).type);
}

bool CompositeUpdate::isMasterSection(const pVORL &container) const
{
    return container && isMasterSectionFor(container->fileHeader(), masterFactsOf(master));
}

bool CompositeUpdate::fitsMaster(const HUBRO32BootSectionHeader_t &header) const
{
    return fitsMasterRadio(header, masterFactsOf(master));
}

QList<DeviceItem *> CompositeUpdate::liveDevices() const
{
    QList<DeviceItem *> list;
    for (const QPointer<DeviceItem> &device : devices)
        if (device)
            list << device;
    return list;
}

QSet<int> CompositeUpdate::liveNumbers() const
{
    QSet<int> numbers;
    for (const DeviceItem *device : liveDevices())
        numbers.insert(device->deviceId());
    return numbers;
}

QList<DeviceItem *> CompositeUpdate::preselected() const
{
    QList<DeviceItem *> list;
    for (const QPointer<DeviceItem> &device : preselectedDevices)
        if (device)
            list << device;
    return list;
}

QList<pVORL> CompositeUpdate::deviceFirmwareKeys() const
{
    QList<pVORL> keys;
    for (const auto &entry : deviceFirmwares)
        keys << entry.first;
    return keys;
}

QList<pVORL> CompositeUpdate::masterSectionKeys() const
{
    QList<pVORL> keys;
    for (const auto &entry : masterSections)
        keys << entry.first;
    return keys;
}

// ---------------------------------------------------------------- files

void CompositeUpdate::setFilenameStyle(bool error)
{
    ui->leFilename->setStyleSheet(error ? QStringLiteral("background-color: rgb(255, 200, 200)")
                                    : QStringLiteral("background-color: rgb(255, 255, 255)"));
}

void CompositeUpdate::openFiles()
{
    const QStringList files =
        UiSeams::getOpenFileNames(this, tr("Open Firmware"),
                                  appSettings.value(QLatin1String(SettingsKey::LastFirmwarePath)).toString(),
                                  tr("Firmware File (*.vorl);;All files (*)"));
    if (files.isEmpty())
        return;
    appSettings.setValue(QLatin1String(SettingsKey::LastFirmwarePath), QFileInfo(files.last()).absoluteFilePath());
    appSettings.sync();
    ui->rbPackageMode->setEnabled(true);
    loadFirmwareFiles(files);
    if (ui->twFirmwares)
        ui->twFirmwares->setFocus();
}

void CompositeUpdate::dragEnterEvent(QDragEnterEvent *event)
{
    draggedFiles.clear();
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")) && event->mimeData()->hasUrls()) {
        for (const QString &path : DroppedFiles::localFiles(event->mimeData())) {
            const QFileInfo info(path);
            if (info.exists() && info.isFile())
                draggedFiles << info.absoluteFilePath();
        }
    }
    event->acceptProposedAction();
}

void CompositeUpdate::dropEvent(QDropEvent *event)
{
    const QStringList firmware = filesWithExtension(draggedFiles, QStringLiteral("VORL"));
    event->acceptProposedAction();
    if (firmware.isEmpty()) {
        showWarningMessage(tr("Unsupported file extension."), tr("Warning!"));
        return;
    }
    loadFirmwareFiles(firmware);
}

bool CompositeUpdate::checkExtensions(QStringList &files)
{
    int removed = 0;
    for (int i = files.size() - 1; i >= 0; --i)
        if (QFileInfo(files.at(i)).suffix().toUpper() != QLatin1String("VORL")) {
            files.removeAt(i);
            ++removed;
        }
    if (files.isEmpty()) {
        showWarningDetails(tr("Unsupported extensions of files."),
                           RichText{tr("Please contact the support service: <a href=\"%1\">Support</a>")
                                        .arg(QLatin1String(SupportLink))},
                           tr("Device update"));
        setFilenameStyle(true);
        ui->leFilename->setText(tr("Unsupported extensions of files"));
        return false;
    }
    if (removed > 0)
        showWarningMessage(tr("There are unsupported extensions of files."), tr("Firmware update file open"));
    if (files.size() == 1)
        ui->leFilename->setText(files.first().mid(files.first().lastIndexOf(QLatin1Char('/')) + 1));
    else if (files.size() <= 4)
        ui->leFilename->setText(tr("%1 files").arg(files.size()));
    else
        ui->leFilename->setText(QString::number(files.size()) + tr(" files"));
    setFilenameStyle(false);
    return true;
}

bool CompositeUpdate::readFiles(const QStringList &files, QList<QList<pVORL>> &containers)
{
    const FirmwareFiles read = readFirmwareFiles(files);
    containers = read.containers;
    if (read.ok())
        return true;
    showWarningDetails(read.fault, read.reason, read.faultTitle);
    if (read.withoutFirmware)
        setFilenameStyle(true);
    return false;
}

bool CompositeUpdate::hasUsableFirmware(const QList<QList<pVORL>> &files)
{
    QList<DeviceFacts> facts;
    for (const DeviceItem *device : liveDevices())
        facts << deviceFactsOf(device);
    return ::hasUsableFirmware(files, masterFactsOf(master), facts);
}

bool CompositeUpdate::loadFirmwareFiles(const QStringList &fileNames)
{
    m_updateMode = PackageMode;
    incompatibleShown = false;
    QStringList files = fileNames;
    if (!checkExtensions(files))
        return false;

    {
        const QSignalBlocker blockDevices(ui->cbDevices);
        ui->cbDevices->setCheckState(Qt::Unchecked);
    }
    ui->pbSelectAll->setChecked(false);
    {
        const QSignalBlocker blockFirmwares(ui->twFirmwares);
        const QSignalBlocker blockDeviceTable(ui->twDevices);
        ui->twFirmwares->setRowCount(0);
        ui->twDevices->setRowCount(0);
    }
    overlayLabel->hide();
    ui->pbSelectAll->setEnabled(true);
    ui->rbPackageMode->setEnabled(true);
    ui->rbOfflineMode->setEnabled(true);
    ui->rbPackageMode->setChecked(true);
    masterSections.clear();
    deviceFirmwares.clear();
    preselectedDevices.clear();
    m_loadedFirmwares.clear();
    m_readFiles.clear();

    QList<QList<pVORL>> read;
    if (!readFiles(files, read))
        return false;
    // Kept for a master that connects later, or another one, and for devices that come.
    m_readFiles = read;
    m_classifiedNumbers = liveNumbers();
    if (!hasUsableFirmware(read)) {
        showIncompatible();
        return true;
    }
    for (const QList<pVORL> &containers : read) {
        const bool goOn = classifyContainers(containers);
        m_loadedFirmwares << containers;
        if (!goOn)
            return true;
    }
    qDebug() << "File open finished";
    showClassified();
    return true;
}

void CompositeUpdate::showClassified()
{
    const bool m = fillMasterSections();
    const bool d = fillDeviceFirmwares();
    if (m && !d) {
        ui->rbPackageMode->setChecked(true);
        ui->rbOfflineMode->setEnabled(false);
    } else if (!m && noOnlineDevice) {
        ui->rbOfflineMode->setChecked(true);
        switchToOffline();
        ui->rbPackageMode->setEnabled(false);
    } else {
        ui->rbPackageMode->setChecked(true);
        if (deviceFirmwares.size() == 1 && ui->twFirmwares->rowCount() > 0)
            ui->twFirmwares->selectRow(0);
    }
    updateFirmwareCount();
    for (int column = 0; column < 3; ++column)
        ui->twFirmwares->resizeColumnToContents(column);
}

void CompositeUpdate::reclassify()
{
    m_classifiedNumbers = liveNumbers();
    clearTables();
    m_updateMode = PackageMode;
    masterSections.clear();
    deviceFirmwares.clear();
    m_loadedFirmwares.clear();
    ui->rbPackageMode->setEnabled(true);
    ui->rbPackageMode->setChecked(true);
    ui->rbOfflineMode->setEnabled(true);
    if (!master) {
        ui->rbOfflineMode->setEnabled(false);
        showOverlay(tr("The master is not connected"));
        return;
    }
    // Quietly: the user was told at the load; the window shows what it finds now.
    if (!hasUsableFirmware(m_readFiles)) {
        ui->rbOfflineMode->setEnabled(false);
        setFilenameStyle(true);
        showOverlay(tr("There are no connected devices compatible with this software."));
        return;
    }
    setFilenameStyle(false);
    ui->pbSelectAll->setEnabled(true);
    for (const QList<pVORL> &containers : qAsConst(m_readFiles)) {
        const bool goOn = classifyContainers(containers, false);
        m_loadedFirmwares << containers;
        if (!goOn)
            break;
    }
    showClassified();
}

bool CompositeUpdate::classifyContainers(const QList<pVORL> &containers, bool interactive)
{
    const MasterFacts facts = masterFactsOf(master);
    for (const pVORL &container : containers) {
        const int type = container->deviceType();
        if (skippedDeviceTypes().contains(type))
            continue;
        if (type == KernelType) {
            if (facts.type == 0 || !interactive)
                break;
            if (master && master->hardwareVersion() != container->hardwareVersion()) {
                showIncompatible();
                break;
            }
            const int answer = askQuestion(tr("A file is selected for a comprehensive update by the HUBRO. The main "
                                              "and backup on the device will be updated. Do you want to continue?"),
                                           tr("Complex update"), QMessageBox::Yes | QMessageBox::No);
            if (answer == QMessageBox::Yes) {
                FirmwareMap map;
                map.insert(container, {master.data()});
                emit defaultUpdate(map, ui->cbFastMode->isChecked());
                close();
                return false;
            }
            masterSections.clear();
            deviceFirmwares.clear();
            ui->leFilename->setText(tr("Open a file"));
            break;
        }
        if (isMasterSection(container)) {
            if (radioSectionTypes(facts.type).contains(type))
                masterSections[container] = 0;
            if (coreSectionTypes(facts.type).contains(type))
                masterSections[container] = 1;
        }
        if (deviceFirmwares.count(container) == 0) {
            const DeviceFit fit = fitDevices(container->fileHeader(), liveDevices(), facts.type);
            if (fit.any)
                deviceFirmwares[container] = fit.online ? 1 : 0;
            for (DeviceItem *device : fit.newerFor)
                if (!preselectedDevices.contains(device))
                    preselectedDevices << device;
        }
    }
    if (deviceFirmwares.empty())
        ui->rbOfflineMode->setEnabled(false);
    return true;
}

void CompositeUpdate::showIncompatible()
{
    if (incompatibleShown)
        return;
    incompatibleShown = true;
    ui->pbSelectAll->setEnabled(false);
    ui->rbOfflineMode->setEnabled(false);
    setFilenameStyle(true);
    showWarningDetails(tr("Incompatible firmware(s)."), tr("There are no connected devices compatible with this software."),
                       tr("Device update"));
}

// ---------------------------------------------------------------- rows

int CompositeUpdate::findFirmwareRow(const HUBRO32BootSectionHeader_t &header) const
{
    for (int row = 0; row < ui->twFirmwares->rowCount(); ++row)
        if (sameRow(headerOf(ui->twFirmwares->item(row, 0)), header))
            return row;
    return -1;
}

QString CompositeUpdate::addFirmwareRow(const HUBRO32BootSectionHeader_t &header, Qt::CheckState state,
                                        int preselected)
{
    if (findFirmwareRow(header) >= 0)
        return QString();
    const int type = header.deviceType;
    const QString name = rowName(type);
    const Qt::CheckState shown = preselected > 0 ? state : Qt::Unchecked;
    auto *first = new QTableWidgetItem(name);
    first->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    first->setCheckState(shown);
    first->setData(HeaderRole, QVariant::fromValue(header));
    first->setData(PreselectedRole, preselected);
    first->setData(MasterUncheckedRole, masterSectionTypes().contains(type) && state == Qt::Unchecked);
    first->setData(SavedRole, false);
    const QDateTime built = QDateTime::fromSecsSinceEpoch(qint64(header.buildTime));
    const QStringList texts{versionText(header.hardwareVersion), versionText(header.firmwareVersion),
                            QString::number((header.flags & 0x02) ? header.buildNumber : 0),
                            // Colons in the time: "05.33.22" would read as a date.
                            built.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))};
    const QSignalBlocker blocker(shown == Qt::Unchecked ? ui->twFirmwares : nullptr);
    const int row = isNamedSection(type) ? 0 : ui->twFirmwares->rowCount();
    ui->twFirmwares->insertRow(row);
    ui->twFirmwares->setItem(row, 0, first);
    for (int column = 1; column <= 4; ++column) {
        auto *item = new QTableWidgetItem(texts.at(column - 1));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        ui->twFirmwares->setItem(row, column, item);
    }
    return name;
}

void CompositeUpdate::addDeviceRow(DeviceItem *device, Qt::CheckState state)
{
    const int address = shownAddress(device);
    int row = ui->twDevices->rowCount();
    for (int i = 0; i < ui->twDevices->rowCount(); ++i)
        if (ui->twDevices->item(i, 0)->text().toInt() > address) {
            row = i;
            break;
        }
    ui->twDevices->insertRow(row);
    auto *first = new QTableWidgetItem(QString::number(address));
    first->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    first->setData(Qt::UserRole, int(device->deviceId()));
    first->setCheckState(state);
    ui->twDevices->setItem(row, 0, first);
    const QStringList texts{deviceTypeName(device->deviceType()),
                            QStringLiteral("%1").arg(device->serialNumber(), 10, 10, QLatin1Char('0')),
                            versionToString(device->hardwareVersion()), versionToString(device->firmwareVersion()),
                            QString::number(device->buildNumber())};
    for (int column = 1; column <= 5; ++column) {
        auto *item = new QTableWidgetItem(texts.at(column - 1));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        ui->twDevices->setItem(row, column, item);
    }
    for (int column = 0; column < 3; ++column)
        ui->twDevices->resizeColumnToContents(column);
    ui->twDevices->horizontalHeader()->setStretchLastSection(true);
}

// A row names its device by number: a device that went leaves no dangling row.
DeviceItem *CompositeUpdate::deviceOfRow(const QTableWidgetItem *item) const
{
    if (!item)
        return nullptr;
    bool ok = false;
    const int number = item->data(Qt::UserRole).toInt(&ok);
    if (!ok)
        return nullptr;
    for (DeviceItem *device : liveDevices())
        if (device->deviceId() == number)
            return device;
    return nullptr;
}

bool CompositeUpdate::fillMasterSections()
{
    overlayLabel->hide();
    bool added = false;
    for (const auto &entry : masterSections) {
        const HUBRO32BootSectionHeader_t header = entry.first->fileHeader();
        const Qt::CheckState state =
            ::masterSectionNewer(header, entry.second, master) ? Qt::Checked : Qt::Unchecked;
        if (!addFirmwareRow(header, state, 1).isEmpty())
            added = true;
    }
    return added;
}

bool CompositeUpdate::fillDeviceFirmwares()
{
    overlayLabel->hide();
    noOnlineDevice = true;
    bool added = false;
    for (const auto &entry : deviceFirmwares) {
        const HUBRO32BootSectionHeader_t header = entry.first->fileHeader();
        int c = 0;
        int p = 0;
        for (DeviceItem *device : liveDevices()) {
            const int level = matchFirmware(header, device);
            if (level <= IncompatibleHardware || !device->isOnline())
                continue;
            ++c;
            noOnlineDevice = false;
            if (level == Newer && preselectedDevices.contains(device))
                ++p;
        }
        if (c == 0)
            continue;
        const Qt::CheckState state = p == 0 ? Qt::Unchecked : (p == c ? Qt::Checked : Qt::PartiallyChecked);
        if (!addFirmwareRow(header, state, p).isEmpty())
            added = true;
    }
    ui->twFirmwares->clearSelection();
    return added;
}

void CompositeUpdate::fillSavedFirmware(const QHash<int, bool> &kept)
{
    preselectedDevices.clear();
    {
        const QSignalBlocker blockDevices(ui->twDevices);
        const QSignalBlocker blockFirmwares(ui->twFirmwares);
        ui->twDevices->setRowCount(0);
        ui->twFirmwares->setRowCount(0);
    }
    int c = 0;
    int p = 0;
    {
        const QSignalBlocker blocker(ui->twDevices);
        for (DeviceItem *device : liveDevices()) {
            if (!device->isOnline())
                continue;
            const int level = matchFirmware(savedHeader, device);
            if (level <= IncompatibleHardware)
                continue;
            overlayLabel->hide();
            ++c;
            const bool checked = kept.value(device->deviceId(), level == Newer);
            addDeviceRow(device, checked ? Qt::Checked : Qt::Unchecked);
            if (checked) {
                ++p;
                preselectedDevices << device;
            }
        }
    }
    if (c == 0) {
        showOverlay(tr("There are no devices of the selected type"));
        ui->cbDevices->setEnabled(false);
        ui->lblDeviceCount->setText(QStringLiteral("0/0"));
        ui->rbOfflineMode->setChecked(true);
        ui->rbPackageMode->setEnabled(false);
    } else {
        ui->cbDevices->setEnabled(true);
        const QSignalBlocker blocker(ui->cbDevices);
        ui->cbDevices->setCheckState(p == c ? Qt::Checked : (p > 0 ? Qt::PartiallyChecked : Qt::Unchecked));
        ui->lblDeviceCount->setText(QStringLiteral("%1/%2").arg(p).arg(c));
    }
    const Qt::CheckState state = c != 0 && p == c ? Qt::Checked : (p > 0 && p < c ? Qt::PartiallyChecked : Qt::Unchecked);
    {
        const QSignalBlocker blocker(ui->twFirmwares);
        addFirmwareRow(savedHeader, state, std::max(p, state == Qt::Unchecked ? 0 : 1));
        const int row = findFirmwareRow(savedHeader);
        if (row >= 0) {
            ui->twFirmwares->item(row, 0)->setCheckState(state);
            ui->twFirmwares->item(row, 0)->setData(SavedRole, true);
        }
    }
    ui->lblFirmwareCount->setText(state == Qt::Unchecked ? QStringLiteral("0/1") : QStringLiteral("1/1"));
}

void CompositeUpdate::clearTables()
{
    {
        const QSignalBlocker blockFirmwares(ui->twFirmwares);
        const QSignalBlocker blockDevices(ui->twDevices);
        ui->twFirmwares->setRowCount(0);
        ui->twDevices->setRowCount(0);
    }
    preselectedDevices.clear();
    overlayLabel->hide();
    ui->lblDeviceCount->setText(QStringLiteral("0/0"));
    ui->lblFirmwareCount->setText(QStringLiteral("0/0"));
    {
        const QSignalBlocker blocker(ui->cbDevices);
        ui->cbDevices->setCheckState(Qt::Unchecked);
        ui->cbDevices->setEnabled(false);
    }
    ui->pbSelectAll->setChecked(false);
    ui->pbSelectAll->setEnabled(false);
}

void CompositeUpdate::showOverlay(const QString &text)
{
    overlayLabel->setText(text);
    overlayLabel->resize(ui->twDevices->viewport()->size());
    overlayLabel->show();
}

void CompositeUpdate::showSavedFirmware()
{
    clearTables();
    setFilenameStyle(false);
    ui->rbPackageMode->setEnabled(true);
    if (!master) {
        ui->leFilename->setText(tr("The master is not connected"));
        ui->rbOfflineMode->setEnabled(false);
        ui->rbPackageMode->setChecked(true);
        showOverlay(tr("The master is not connected"));
        return;
    }
    if (savedHeader.deviceType == 0 && (savedHeader.hardwareVersion == 0 || savedHeader.hardwareVersion == 0x00FF)) {
        ui->leFilename->setText(tr("There is no saved firmware in flash"));
        ui->rbOfflineMode->setEnabled(false);
        ui->rbPackageMode->setChecked(true);
    } else if (savedHeader.deviceType == KernelType) {
        ui->leFilename->setText(tr("Open a file"));
        ui->rbOfflineMode->setEnabled(false);
        ui->rbPackageMode->setEnabled(false);
    } else {
        ui->leFilename->setText(tr("Internal"));
        const QVersionNumber firmware = versionOfPackedWord(savedHeader.firmwareVersion);
        qDebug().noquote() << QStringLiteral("Loaded firmware for %1 (hw: %2, fw: %3.%4)")
                                  .arg(deviceTypeName(savedHeader.deviceType))
                                  .arg(savedHeader.hardwareVersion >> 8)
                                  .arg(firmware.majorVersion())
                                  .arg(firmware.minorVersion(), 2, 10, QLatin1Char('0'));
        ui->pbSelectAll->setEnabled(true);
        ui->rbOfflineMode->setEnabled(false);
        ui->rbPackageMode->setChecked(true);
        fillSavedFirmware();
    }
}

void CompositeUpdate::setMaster(HubroItem *newMaster)
{
    if (master == newMaster)
        return;
    master = newMaster;
    if (m_updateMode == SavedFirmware)
        showSavedFirmware();
    else if (!m_readFiles.isEmpty())
        reclassify();
    else
        clearTables();
}

void CompositeUpdate::setSavedHeader(const HUBRO32BootSectionHeader_t &header)
{
    if (header == savedHeader)
        return;
    savedHeader = header;
    if (m_updateMode == SavedFirmware)
        showSavedFirmware();
}

void CompositeUpdate::fillDevices()
{
    if (m_updateMode == SavedFirmware)
        return;
    const int row = ui->twFirmwares->currentRow();
    QTableWidgetItem *current = row >= 0 ? ui->twFirmwares->item(row, 0) : nullptr;
    if (!current)
        return;
    const HUBRO32BootSectionHeader_t header = headerOf(current);
    {
        const QSignalBlocker blocker(ui->twDevices);
        ui->twDevices->setRowCount(0);
        overlayLabel->hide();
        for (DeviceItem *device : liveDevices()) {
            if (!device->isOnline() || matchFirmware(header, device) <= IncompatibleHardware)
                continue;
            addDeviceRow(device, preselectedDevices.contains(device) ? Qt::Checked : Qt::Unchecked);
        }
    }
    ui->twDevices->resizeColumnToContents(0);
    if (ui->twDevices->rowCount() == 0) {
        bool offlineOnly = false;
        for (DeviceItem *device : liveDevices())
            if (matchFirmware(header, device) > IncompatibleHardware)
                offlineOnly = true;
        overlayLabel->setText(offlineOnly ? tr("All devices of this type are not connected")
                                          : tr("There are no devices of the selected type"));
        overlayLabel->resize(ui->twDevices->viewport()->size());
        overlayLabel->show();
    }
    updateDeviceCounters();
    updateFirmwareCount();
}

void CompositeUpdate::updateFirmwareCount()
{
    int checked = 0;
    for (int row = 0; row < ui->twFirmwares->rowCount(); ++row)
        if (ui->twFirmwares->item(row, 0)->checkState() != Qt::Unchecked)
            ++checked;
    ui->lblFirmwareCount->setText(QStringLiteral("%1/%2").arg(checked).arg(ui->twFirmwares->rowCount()));
}

void CompositeUpdate::updateDeviceCounters()
{
    int checked = 0;
    for (int row = 0; row < ui->twDevices->rowCount(); ++row)
        if (ui->twDevices->item(row, 0)->checkState() == Qt::Checked)
            ++checked;
    const int all = ui->twDevices->rowCount();
    ui->lblDeviceCount->setText(QStringLiteral("%1/%2").arg(checked).arg(all));
    const QSignalBlocker blocker(ui->cbDevices);
    if (all == 0 || m_updateMode == OfflineMode) {
        ui->cbDevices->setEnabled(false);
        ui->cbDevices->setCheckState(Qt::Unchecked);
    } else {
        ui->cbDevices->setEnabled(true);
        ui->cbDevices->setCheckState(checked == all ? Qt::Checked : (checked > 0 ? Qt::PartiallyChecked : Qt::Unchecked));
    }
    const int row = ui->twFirmwares->currentRow();
    if (QTableWidgetItem *current = row >= 0 ? ui->twFirmwares->item(row, 0) : nullptr) {
        if (all > 0 && m_updateMode != SavedFirmware) {
            const QSignalBlocker firmwareBlocker(ui->twFirmwares);
            current->setCheckState(ui->cbDevices->checkState());
            current->setData(PreselectedRole, checked);
        }
    }
}

void CompositeUpdate::onDeviceItemChanged(QTableWidgetItem *item)
{
    if (!item || item->column() != 0 || m_updateMode == OfflineMode)
        return;
    DeviceItem *device = deviceOfRow(item);
    if (!device)
        return;
    if (device->isOnline() && item->checkState() == Qt::Checked) {
        if (!preselectedDevices.contains(device))
            preselectedDevices << device;
    } else {
        preselectedDevices.removeAll(device);
    }
    updateDeviceCounters();
    updateFirmwareCount();
}

void CompositeUpdate::onDevicesCheckClicked()
{
    Qt::CheckState state = ui->cbDevices->checkState();
    if (state == Qt::PartiallyChecked) {
        state = Qt::Checked;
        const QSignalBlocker blocker(ui->cbDevices);
        ui->cbDevices->setCheckState(state);
    }
    for (int row = 0; row < ui->twDevices->rowCount(); ++row)
        if (!ui->twDevices->isRowHidden(row))
            ui->twDevices->item(row, 0)->setCheckState(state);
}

void CompositeUpdate::onFirmwareItemChanged(QTableWidgetItem *item)
{
    if (!item || item->column() != 0 || item->checkState() == Qt::PartiallyChecked)
        return;
    if (!item->isSelected()) {
        ui->twFirmwares->setCurrentItem(item);
        fillDevices();
    }
    const HUBRO32BootSectionHeader_t header = headerOf(item);
    {
        const QSignalBlocker blocker(ui->twFirmwares);
        if (item->checkState() == Qt::Checked) {
            for (int row = 0; row < ui->twFirmwares->rowCount(); ++row) {
                QTableWidgetItem *other = ui->twFirmwares->item(row, 0);
                if (other == item)
                    continue;
                const HUBRO32BootSectionHeader_t h = headerOf(other);
                if (m_updateMode == OfflineMode
                    || (h.deviceType == header.deviceType && h.hardwareVersion == header.hardwareVersion))
                    other->setCheckState(Qt::Unchecked);
            }
        }
    }
    updateFirmwareCount();
    int checked = 0;
    for (int row = 0; row < ui->twFirmwares->rowCount(); ++row)
        if (ui->twFirmwares->item(row, 0)->checkState() == Qt::Checked)
            ++checked;
    if (checked == ui->twFirmwares->rowCount())
        ui->pbSelectAll->setChecked(true);
    else if (checked == 0)
        ui->pbSelectAll->setChecked(false);
}

void CompositeUpdate::onFirmwareDoubleClicked(QTableWidgetItem *item)
{
    if (!item || item->column() != 0)
        return;
    const QSignalBlocker blocker(ui->twFirmwares);
    const Qt::CheckState state = item->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
    item->setCheckState(state);
    if (m_updateMode != OfflineMode)
        for (int row = 0; row < ui->twDevices->rowCount(); ++row)
            ui->twDevices->item(row, 0)->setCheckState(state);
    updateFirmwareCount();
}

void CompositeUpdate::selectAll(bool checked)
{
    if (checked) {
        std::map<std::pair<int, int>, int> best;
        for (int row = 0; row < ui->twFirmwares->rowCount(); ++row) {
            const HUBRO32BootSectionHeader_t h = headerOf(ui->twFirmwares->item(row, 0));
            const std::pair<int, int> key(h.deviceType, h.hardwareVersion);
            const auto found = best.find(key);
            if (found == best.end()) {
                best[key] = row;
                continue;
            }
            const HUBRO32BootSectionHeader_t b = headerOf(ui->twFirmwares->item(found->second, 0));
            if (h.firmwareVersion > b.firmwareVersion
                || (h.firmwareVersion == b.firmwareVersion && h.buildNumber > b.buildNumber))
                found->second = row;
        }
        {
            const QSignalBlocker blocker(ui->twFirmwares);
            for (int row = 0; row < ui->twFirmwares->rowCount(); ++row)
                ui->twFirmwares->item(row, 0)->setCheckState(Qt::Unchecked);
        }
        for (const auto &entry : best) {
            QTableWidgetItem *item = ui->twFirmwares->item(entry.second, 0);
            ui->twFirmwares->setCurrentItem(item);
            const QSignalBlocker blocker(ui->twFirmwares);
            item->setCheckState(Qt::Checked);
        }
    } else {
        const QSignalBlocker blocker(ui->twFirmwares);
        for (int row = 0; row < ui->twFirmwares->rowCount(); ++row)
            ui->twFirmwares->item(row, 0)->setCheckState(Qt::Unchecked);
    }
    ui->pbSelectAll->setChecked(checked);
    preselectedDevices.clear();
    if (checked)
        for (DeviceItem *device : liveDevices())
            if (device->isOnline())
                preselectedDevices << device;
    fillDevices();
    updateFirmwareCount();
}

// ---------------------------------------------------------------- modes

void CompositeUpdate::switchToOffline()
{
    if (m_updateMode == OfflineMode)
        return;
    {
        const QSignalBlocker blocker(ui->twDevices);
        for (int row = 0; row < ui->twDevices->rowCount(); ++row)
            ui->twDevices->item(row, 0)->setCheckState(Qt::Unchecked);
    }
    if (m_updateMode == SavedFirmware)
        return;
    m_updateMode = OfflineMode;
    ui->rbPackageMode->setEnabled(false);
    ui->rbOfflineMode->setEnabled(false);
    switchMode(true);
    ui->rbPackageMode->setEnabled(true);
    ui->rbOfflineMode->setEnabled(true);
}

void CompositeUpdate::switchToPackage()
{
    if (m_updateMode == PackageMode || ui->twFirmwares->rowCount() == 0)
        return;
    {
        const QSignalBlocker blocker(ui->twDevices);
        for (int row = 0; row < ui->twDevices->rowCount(); ++row)
            ui->twDevices->item(row, 0)->setCheckState(Qt::Unchecked);
    }
    if (m_updateMode == SavedFirmware)
        return;
    m_updateMode = PackageMode;
    switchMode(false);
}

void CompositeUpdate::switchMode(bool offline)
{
    const QSignalBlocker blocker(ui->twFirmwares);
    if (offline) {
        for (int row = ui->twFirmwares->rowCount() - 1; row >= 0; --row) {
            QTableWidgetItem *item = ui->twFirmwares->item(row, 0);
            if (masterSectionTypes().contains(headerOf(item).deviceType))
                ui->twFirmwares->removeRow(row);
            else
                item->setCheckState(Qt::Unchecked);
        }
        for (const auto &entry : deviceFirmwares)
            addFirmwareRow(entry.first->fileHeader(), Qt::Unchecked, 0);
    } else {
        ui->twFirmwares->setRowCount(0);
        ui->twDevices->setRowCount(0);
        masterSections.clear();
        preselectedDevices.clear();
        deviceFirmwares.clear();
        classifyContainers(m_loadedFirmwares);
        fillMasterSections();
        fillDeviceFirmwares();
    }
    for (int column = 0; column < 3; ++column)
        ui->twFirmwares->resizeColumnToContents(column);
    ui->twFirmwares->clearSelection();
    updateFirmwareCount();
    ui->pbSelectAll->setEnabled(ui->rbPackageMode->isChecked());
    ui->cbDevices->setEnabled(ui->rbPackageMode->isChecked());
}

void CompositeUpdate::onDevicesChanged(const QList<DeviceItem *> &newDevices)
{
    devices.clear();
    for (DeviceItem *device : newDevices) {
        const int state = device->connectionState();
        if (state == 0 || state > 3) {
            qDebug() << "Removed device found";
            continue;
        }
        devices << device;
    }
    if (m_updateMode == SavedFirmware) {
        if (ui->twFirmwares->rowCount() == 0)
            return; // nothing saved to offer
        QHash<int, bool> kept;
        for (int row = 0; row < ui->twDevices->rowCount(); ++row) {
            const QTableWidgetItem *item = ui->twDevices->item(row, 0);
            kept.insert(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
        }
        const int scroll = ui->twDevices->verticalScrollBar()->value();
        fillSavedFirmware(kept);
        ui->twDevices->verticalScrollBar()->setValue(scroll);
        return;
    }
    // Devices the loaded files were not matched against: their firmwares may
    // be missing from the list (a master read again, a device bound).
    if (!m_readFiles.isEmpty() && !(liveNumbers() - m_classifiedNumbers).isEmpty()) {
        reclassify();
        return;
    }
    if (ui->rbOfflineMode->isChecked()) {
        // Rows are not checked in this mode: only those of devices that went go.
        const QSignalBlocker blocker(ui->twDevices);
        for (int row = ui->twDevices->rowCount() - 1; row >= 0; --row)
            if (!deviceOfRow(ui->twDevices->item(row, 0)))
                ui->twDevices->removeRow(row);
        updateDeviceCounters();
        return;
    }
    const int row = ui->twFirmwares->currentRow();
    const int scroll = ui->twDevices->verticalScrollBar()->value();
    if (row < 0) {
        const QSignalBlocker blocker(ui->twDevices);
        ui->twDevices->setRowCount(0);
    }
    fillDevices();
    if (row >= 0)
        ui->twFirmwares->setCurrentCell(row, 0);
    ui->twDevices->verticalScrollBar()->setValue(scroll);
}

// ---------------------------------------------------------------- events

void CompositeUpdate::closeEvent(QCloseEvent *event)
{
    appSettings.setValue(QLatin1String(SettingsKey::GeometryUpdateWidget), saveGeometry());
    event->accept();
}

bool CompositeUpdate::eventFilter(QObject *watched, QEvent *event)
{
    // The table's rows change size with the ui->splitter as well as the window.
    if (overlayLabel && watched == ui->twDevices->viewport() && event->type() == QEvent::Resize)
        overlayLabel->resize(ui->twDevices->viewport()->size());
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the run

void CompositeUpdate::askOutdated(const QString &text, bool many)
{
    QMessageBox::StandardButtons buttons = many ? QMessageBox::YesToAll | QMessageBox::Yes | QMessageBox::NoToAll
                                                      | QMessageBox::No
                                                : QMessageBox::Yes | QMessageBox::No;
    const int answer = askUser(text, tr("Are you sure you want to upload it?") + QString(16, QLatin1Char(' ')),
                               tr("Attention! Updating"), buttons);
    switch (answer) {
    case QMessageBox::Yes:
        m_outdatedAnswer = OutdatedAnswer::Yes;
        break;
    case QMessageBox::NoToAll:
        m_outdatedAnswer = OutdatedAnswer::NoToAll;
        break;
    case QMessageBox::YesToAll:
        m_outdatedAnswer = OutdatedAnswer::YesToAll;
        break;
    default:
        m_outdatedAnswer = OutdatedAnswer::No;
        break;
    }
}

void CompositeUpdate::startUpdate()
{
    QList<BatchChoice::Firmware> chosen;
    for (int row = 0; row < ui->twFirmwares->rowCount(); ++row) {
        const QTableWidgetItem *item = ui->twFirmwares->item(row, 0);
        if (item->checkState() != Qt::Unchecked)
            chosen << BatchChoice::Firmware{headerOf(item), item->text()};
    }
    if (chosen.isEmpty()) {
        showWarningMessage(tr("There are no selected/compatible firmwares.") + QString(49, QLatin1Char(' ')),
                           tr("Device update failed"));
        return;
    }
    if (!master) {
        showWarningMessage(tr("The master is not connected."), tr("Device update failed"));
        return;
    }
    m_outdatedAnswer = OutdatedAnswer::NotAsked;
    const bool fast = ui->cbFastMode->isChecked();
    const AskOutdated ask = [this](const OutdatedQuestion &question) {
        askOutdated(tr("The selected software for %1 is outdated").arg(question.name), question.many);
        return m_outdatedAnswer;
    };

    if (m_updateMode == SavedFirmware) {
        const std::optional<QList<DeviceItem *>> devices =
            planStoredImage(savedHeader, preselected(), masterFactsOf(master).type, ask);
        if (!devices)
            return;
        emit internalUpdate(*devices, fast);
        close();
        return;
    }

    if (m_updateMode == OfflineMode) {
        for (int row = 0; row < ui->twFirmwares->rowCount(); ++row) {
            QTableWidgetItem *item = ui->twFirmwares->item(row, 0);
            if (item->checkState() != Qt::Checked)
                continue;
            for (const auto &entry : deviceFirmwares)
                if (entry.first->fileHeader() == headerOf(item)) {
                    emit offlineUpdate(entry.first);
                    close();
                    return;
                }
        }
        return;
    }

    BatchChoice choice;
    choice.firmwares = chosen;
    for (const auto &entry : masterSections)
        choice.masterSections << qMakePair(entry.first, entry.second);
    for (const auto &entry : deviceFirmwares)
        choice.deviceFirmwares << qMakePair(entry.first, entry.second != 0);
    choice.devices = preselected();
    choice.master = masterFactsOf(master);
    choice.masterItem = master.data();
    const FirmwareMap map = planBatch(choice, ask);
    if (map.isEmpty())
        return;
    emit defaultUpdate(map, fast);
    close();
}
