/*
 * Lets the user choose firmware for a master and its devices: the image saved in the master's
 * flash, or loaded .vorl files, in package or offline mode. Loaded files are read once into
 * m_readFiles, then classified against the master and the live devices into classes (master
 * sections and device firmwares). Each class becomes a row of twFirmwares. Selecting a firmware
 * row fills twDevices with the devices it fits, and device ticks live on in preselectedDevices
 * while the tables are rebuilt. setMaster, setSavedHeader and onDevicesChanged rebuild the view as
 * the master and devices change. startUpdate gathers the ticked rows, lets planning helpers ask
 * about outdated firmware, emits internalUpdate, offlineUpdate or defaultUpdate, and closes the
 * window.
 */
#include "compositeupdate.h"

#include "appglobals.h"
#include "blockingboxes.h"
#include "deviceguards.h"
#include "deviceitem.h"
#include "droppedfiles.h"
#include "firmwarerows.h"
#include "hubroitem.h"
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

namespace {

// Where the support service is reached; a placeholder domain until one is given.
const char SupportLink[] = "https://support.zorvo.invalid";

} // namespace

// Devices are held guarded; liveDevices reads back only those still present through stillThere.
CompositeUpdate::CompositeUpdate(const HUBRO32BootSectionHeader_t &savedHeader, const QList<DeviceItem *> &devices,
                                 HubroItem *master, QWidget *parent)
    : QWidget(parent), devices(guarded(devices)), savedHeader(savedHeader), master(master)
{
    // These types travel in queued signals, FirmwareMap among them in defaultUpdate.
    registerBootSectionHeaderMetaType();
    qRegisterMetaType<QList<DeviceItem *>>();
    qRegisterMetaType<FirmwareMap>("FirmwareMap");
    buildForm();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setAcceptDrops(true);
    // Restores the geometry that closeEvent saves.
    restoreGeometry(appSettings.value(QLatin1String(SettingsKey::GeometryUpdateWidget)).toByteArray());

    // These stay disabled until a firmware is shown.
    ui->pbSelectAll->setEnabled(false);
    ui->cbDevices->setEnabled(false);
    // Over the rows only: the column titles stay readable.
    overlayLabel = new QLabel(tr("All devices of this type are not connected"), ui->twDevices->viewport());
    overlayLabel->setObjectName(QStringLiteral("overlayLabel"));
    overlayLabel->setAlignment(Qt::AlignCenter);
    overlayLabel->hide();
    ui->twDevices->viewport()->installEventFilter(this);
    // Fast mode stays hidden, but startUpdate and classifyContainers still read its state.
    ui->cbFastMode->hide();
    ui->lblRefreshTime->hide();
    ui->twFirmwares->setColumnHidden(3, true);
    ui->twDevices->setColumnHidden(5, true);

    // For a master whose type has a zero low byte, offline mode depends on its hardware major
    // version being 8 or later; other masters keep the form's setting.
    if (master && (master->deviceType() & 0xFF) == 0)
        ui->rbOfflineMode->setEnabled(master->hardwareVersion().majorVersion() >= 8);

    connect(ui->pbOpen, &QPushButton::clicked, this, &CompositeUpdate::openFiles);
    connect(ui->pbUpdate, &QPushButton::clicked, this, &CompositeUpdate::startUpdate);
    connect(ui->pbCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->rbPackageMode, &QRadioButton::clicked, this, &CompositeUpdate::switchToPackage);
    connect(ui->rbOfflineMode, &QRadioButton::clicked, this, &CompositeUpdate::switchToOffline);
    connect(ui->pbSelectAll, &QPushButton::clicked, this, &CompositeUpdate::selectAll);
    // Item changes arrive through queueItemChanges, one event-loop turn late, while selection
    // changes fill the device table at once.
    queueItemChanges(ui->twDevices, &CompositeUpdate::onDeviceItemChanged);
    connect(ui->cbDevices, &QCheckBox::clicked, this, &CompositeUpdate::onDevicesCheckClicked);
    connect(ui->twFirmwares, &QTableWidget::itemSelectionChanged, this, &CompositeUpdate::fillDevices);
    queueItemChanges(ui->twFirmwares, &CompositeUpdate::onFirmwareItemChanged);
    connect(ui->twFirmwares, &QTableWidget::itemDoubleClicked, this, &CompositeUpdate::onFirmwareDoubleClicked);

    // The window opens on the master's saved flash image; files replace it when loaded.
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
        // The index is taken when the signal fires. If the row is gone by the queued call, the
        // index is invalid and the handler is skipped.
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

// ---------------------------------------------------------------- devices

QList<DeviceItem *> CompositeUpdate::liveDevices() const
{
    return stillThere(devices);
}

// Compared with m_classifiedNumbers to tell when a device the files were not matched against has
// appeared.
QSet<int> CompositeUpdate::liveNumbers() const
{
    QSet<int> numbers;
    for (const DeviceItem *device : liveDevices())
        numbers.insert(device->deviceId());
    return numbers;
}

QList<DeviceItem *> CompositeUpdate::preselected() const
{
    // Devices deleted since they were ticked drop out here.
    return stillThere(preselectedDevices);
}

QList<pVORL> CompositeUpdate::deviceFirmwareKeys() const
{
    QList<pVORL> keys;
    for (const auto &entry : classes.deviceFirmwares)
        keys << entry.first;
    return keys;
}

QList<pVORL> CompositeUpdate::masterSectionKeys() const
{
    QList<pVORL> keys;
    for (const auto &entry : classes.masterSections)
        keys << entry.first;
    return keys;
}

// ---------------------------------------------------------------- files

void CompositeUpdate::setFilenameStyle(bool error)
{
    // A red background marks a failed file choice; white clears it.
    ui->leFilename->setStyleSheet(error ? QStringLiteral("background-color: rgb(255, 200, 200)")
                                    : QStringLiteral("background-color: rgb(255, 255, 255)"));
}

void CompositeUpdate::openFiles()
{
    const QStringList files =
        UiSeams::getOpenFileNames(this, tr("Open Firmware"),
                                  appSettings.value(QLatin1String(SettingsKey::LastFirmwarePath)).toString(),
                                  tr("Firmware File (*.vorl);;All files (*)"));
    // A cancelled dialog leaves the loaded files and tables as they were.
    if (files.isEmpty())
        return;
    // The last file's full path seeds the next dialog.
    appSettings.setValue(QLatin1String(SettingsKey::LastFirmwarePath), QFileInfo(files.last()).absoluteFilePath());
    appSettings.sync();
    ui->rbPackageMode->setEnabled(true);
    loadFirmwareFiles(files);
    if (ui->twFirmwares)
        ui->twFirmwares->setFocus();
}

void CompositeUpdate::dragEnterEvent(QDragEnterEvent *event)
{
    // Refilled on each drag. Only existing regular files are kept.
    draggedFiles.clear();
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")) && event->mimeData()->hasUrls()) {
        for (const QString &path : DroppedFiles::localFiles(event->mimeData())) {
            const QFileInfo info(path);
            if (info.exists() && info.isFile())
                draggedFiles << info.absoluteFilePath();
        }
    }
    // Accepted even with no usable file, so the drop reaches dropEvent, where the warning is
    // shown.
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
    // Walks backwards so removals do not shift indices still to be visited. Example: a.vorl, b.bin
    // and c.VORL leave two files, one removed, a warning, and the label "2 files".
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
    // One file shows its name after the last '/'; two to four use the "%1 files" text; more use
    // the number followed by " files".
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
    // The containers are handed back even when the read fails.
    containers = read.containers;
    if (read.ok())
        return true;
    showWarningDetails(read.fault, read.reason, read.faultTitle);
    // Only a failure where no firmware was found marks the file name red.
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
    // A new load returns to package mode and re-arms the one-time incompatible warning.
    m_updateMode = PackageMode;
    incompatibleShown = false;
    QStringList files = fileNames;
    if (!checkExtensions(files))
        return false;

    {
        // Blocked, so the cleared check box and emptied tables trigger no handlers on half-reset
        // state.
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
    // Earlier classes, ticks and files are dropped before reading, so a failed read leaves nothing
    // loaded.
    classes = FirmwareClasses();
    preselectedDevices.clear();
    m_loadedFirmwares.clear();
    m_readFiles.clear();

    QList<QList<pVORL>> read;
    if (!readFiles(files, read))
        return false;
    // Kept for a master that connects later, or another one, and for devices that come.
    m_readFiles = read;
    // Remembered so onDevicesChanged can spot devices that arrive after this classification.
    m_classifiedNumbers = liveNumbers();
    // The files stay loaded even when nothing fits, so reclassify can use them once a fitting
    // master or device connects.
    if (!hasUsableFirmware(read)) {
        showIncompatible();
        return true;
    }
    // False means the user took the master's complete update and the window has closed.
    if (!classifyFiles(true))
        return true;
    qDebug() << "File open finished";
    showClassified();
    return true;
}

bool CompositeUpdate::classifyFiles(bool asking)
{
    for (const QList<pVORL> &containers : qAsConst(m_readFiles)) {
        const bool goOn = classifyContainers(containers, asking);
        // Appended before the check, so containers whose classification stopped the load are kept
        // too.
        m_loadedFirmwares << containers;
        if (!goOn)
            return false;
    }
    return true;
}

void CompositeUpdate::showClassified()
{
    // fillDeviceFirmwares sets noOnlineDevice, so it must run before the test below. Only master
    // sections: package mode with offline off. No master sections and no device online: offline
    // mode. Otherwise package mode, and a single device firmware class selects row 0 so its
    // devices show.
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
        if (classes.deviceFirmwares.size() == 1 && ui->twFirmwares->rowCount() > 0)
            ui->twFirmwares->selectRow(0);
    }
    updateFirmwareCount();
    for (int column = 0; column < 3; ++column)
        ui->twFirmwares->resizeColumnToContents(column);
}

void CompositeUpdate::reclassify()
{
    // Reclassification starts over from m_readFiles with the devices present now.
    m_classifiedNumbers = liveNumbers();
    clearTables();
    m_updateMode = PackageMode;
    classes = FirmwareClasses();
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
    // Classification here asks nothing, and its result is not needed: no question can close the
    // window.
    classifyFiles(false);
    showClassified();
}

bool CompositeUpdate::classifyContainers(const QList<pVORL> &containers, bool asking)
{
    const KernelFound kernel = ::classifyContainers(containers, masterFactsOf(master), liveDevices(), asking, classes);
    // Devices that the classification finds newer firmware for are ticked in advance, each once.
    for (DeviceItem *device : qAsConst(classes.newerFor))
        if (!preselectedDevices.contains(device))
            preselectedDevices << device;
    if (kernel.kind == KernelImage::Incompatible) {
        showIncompatible();
    } else if (kernel.kind == KernelImage::Offered) {
        // Yes sends the kernel image for the master alone, closes the window and returns false so
        // classifyFiles stops. No drops this classification's sections and firmwares.
        const int answer = askQuestion(tr("A file is selected for a comprehensive update by the HUBRO. The main "
                                          "and backup on the device will be updated. Do you want to continue?"),
                                       tr("Complex update"), QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            FirmwareMap map;
            map.insert(kernel.image, {master.data()});
            emit defaultUpdate(map, ui->cbFastMode->isChecked());
            close();
            return false;
        }
        classes.masterSections.clear();
        classes.deviceFirmwares.clear();
        ui->leFilename->setText(tr("Open a file"));
    }
    // Offline mode needs at least one device firmware.
    if (classes.deviceFirmwares.empty())
        ui->rbOfflineMode->setEnabled(false);
    return true;
}

void CompositeUpdate::showIncompatible()
{
    // The incompatible warning is shown at most once per load.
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

// A row names its device by number: a device that went leaves no dangling row.
DeviceItem *CompositeUpdate::deviceOfRow(const QTableWidgetItem *item) const
{
    const int number = deviceNumberOfRow(item);
    for (DeviceItem *device : liveDevices())
        if (device->deviceId() == number)
            return device;
    return nullptr;
}

bool CompositeUpdate::fillMasterSections()
{
    overlayLabel->hide();
    bool added = false;
    for (const auto &entry : classes.masterSections) {
        const HUBRO32BootSectionHeader_t header = entry.first->fileHeader();
        // A section is ticked in advance when it is newer than what the master has.
        const Qt::CheckState state =
            ::masterSectionNewer(header, entry.second, master) ? Qt::Checked : Qt::Unchecked;
        // A non-empty result from addFirmwareRow counts as a row added.
        if (!addFirmwareRow(ui->twFirmwares, header, state, 1).isEmpty())
            added = true;
    }
    return added;
}

bool CompositeUpdate::fillDeviceFirmwares()
{
    overlayLabel->hide();
    const QList<FirmwareRow> rows =
        deviceFirmwareRows(classes.deviceFirmwares, liveDevices(), preselected(), masterFactsOf(master).type);
    // No rows means no online device takes any device firmware; showClassified reads this.
    noOnlineDevice = rows.isEmpty();
    bool added = false;
    for (const FirmwareRow &row : rows)
        if (!addFirmwareRow(ui->twFirmwares, row.header, row.state(), row.chosen).isEmpty())
            added = true;
    // No row is left selected, so the device table waits for the user's pick unless showClassified
    // selects one.
    ui->twFirmwares->clearSelection();
    return added;
}

// kept maps device numbers to ticks from before a refresh, so onDevicesChanged keeps the user's
// choice.
void CompositeUpdate::fillSavedFirmware(const QHash<int, bool> &kept)
{
    preselectedDevices.clear();
    {
        const QSignalBlocker blockDevices(ui->twDevices);
        const QSignalBlocker blockFirmwares(ui->twFirmwares);
        ui->twDevices->setRowCount(0);
        ui->twFirmwares->setRowCount(0);
    }
    const QList<QPair<DeviceItem *, bool>> fitting =
        storedImageDevices(savedHeader, liveDevices(), kept, masterFactsOf(master).type);
    // c counts fitting devices; p counts those ticked.
    const int c = fitting.size();
    int p = 0;
    {
        const QSignalBlocker blocker(ui->twDevices);
        for (const auto &device : fitting) {
            overlayLabel->hide();
            addDeviceRow(ui->twDevices, device.first, device.second ? Qt::Checked : Qt::Unchecked);
            if (device.second) {
                ++p;
                preselectedDevices << device.first;
            }
        }
    }
    // The offline radio is checked only as a display; m_updateMode does not change here.
    if (c == 0) {
        showOverlay(tr("There are no devices of the selected type"));
        ui->cbDevices->setEnabled(false);
        ui->lblDeviceCount->setText(QStringLiteral("0/0"));
        ui->rbOfflineMode->setChecked(true);
        ui->rbPackageMode->setEnabled(false);
    } else {
        ui->cbDevices->setEnabled(true);
        const QSignalBlocker blocker(ui->cbDevices);
        ui->cbDevices->setCheckState(checkStateOf(p, c));
        ui->lblDeviceCount->setText(QStringLiteral("%1/%2").arg(p).arg(c));
    }
    const Qt::CheckState state = checkStateOf(p, c);
    {
        const QSignalBlocker blocker(ui->twFirmwares);
        // The chosen count is p, raised to 1 when the state is not Unchecked. Example: p = 2 of c
        // = 3 passes 2.
        addFirmwareRow(ui->twFirmwares, savedHeader, state, std::max(p, state == Qt::Unchecked ? 0 : 1));
        const int row = findFirmwareRow(ui->twFirmwares, savedHeader);
        // The row is found again and its check state set explicitly to the devices' combined
        // state.
        if (row >= 0)
            ui->twFirmwares->item(row, 0)->setCheckState(state);
    }
    // A single saved image, so the count reads 0/1 or 1/1.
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
    // Three cases: nothing saved, a kernel image (no saved choice offered; files only), or an
    // image whose devices are listed.
    const StoredImage stored = storedImageKind(savedHeader);
    if (stored == StoredImage::None) {
        ui->leFilename->setText(tr("There is no saved firmware in flash"));
        ui->rbOfflineMode->setEnabled(false);
        ui->rbPackageMode->setChecked(true);
    } else if (stored == StoredImage::Kernel) {
        ui->leFilename->setText(tr("Open a file"));
        ui->rbOfflineMode->setEnabled(false);
        ui->rbPackageMode->setEnabled(false);
    } else {
        ui->leFilename->setText(tr("Internal"));
        const QVersionNumber firmware = versionOfPackedWord(savedHeader.firmwareVersion);
        // Shows the hardware version's upper byte, and the firmware minor version padded to two
        // digits, so minor 5 prints as 05.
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
    // In saved mode the view is redrawn for the new master; with files loaded they are matched
    // again; otherwise the tables are emptied.
    if (m_updateMode == SavedFirmware)
        showSavedFirmware();
    else if (!m_readFiles.isEmpty())
        reclassify();
    else
        clearTables();
}

void CompositeUpdate::setSavedHeader(const HUBRO32BootSectionHeader_t &header)
{
    // An equal header leaves the tables, and the user's ticks, as they are.
    if (header == savedHeader)
        return;
    savedHeader = header;
    if (m_updateMode == SavedFirmware)
        showSavedFirmware();
}

void CompositeUpdate::fillDevices()
{
    // In saved mode the device table belongs to fillSavedFirmware.
    if (m_updateMode == SavedFirmware)
        return;
    const int row = ui->twFirmwares->currentRow();
    QTableWidgetItem *current = row >= 0 ? ui->twFirmwares->item(row, 0) : nullptr;
    if (!current)
        return;
    const DeviceFit fit = fitDevices(headerOfRow(current), liveDevices(), masterFactsOf(master).type);
    {
        const QSignalBlocker blocker(ui->twDevices);
        ui->twDevices->setRowCount(0);
        overlayLabel->hide();
        // Ticks come from preselectedDevices, so they survive moving between firmware rows.
        for (DeviceItem *device : fit.onlineDevices)
            addDeviceRow(ui->twDevices, device, preselectedDevices.contains(device) ? Qt::Checked : Qt::Unchecked);
    }
    ui->twDevices->resizeColumnToContents(0);
    if (ui->twDevices->rowCount() == 0)
        showOverlay(fit.any ? tr("All devices of this type are not connected")
                            : tr("There are no devices of the selected type"));
    updateDeviceCounters();
    updateFirmwareCount();
}

void CompositeUpdate::updateFirmwareCount()
{
    ui->lblFirmwareCount->setText(
        QStringLiteral("%1/%2").arg(tickedRows(ui->twFirmwares, true)).arg(ui->twFirmwares->rowCount()));
}

void CompositeUpdate::updateDeviceCounters()
{
    const int checked = tickedRows(ui->twDevices, false);
    const int all = ui->twDevices->rowCount();
    ui->lblDeviceCount->setText(QStringLiteral("%1/%2").arg(checked).arg(all));
    const QSignalBlocker blocker(ui->cbDevices);
    // Offline mode and an empty table leave the all-devices box disabled and unticked.
    if (all == 0 || m_updateMode == OfflineMode) {
        ui->cbDevices->setEnabled(false);
        ui->cbDevices->setCheckState(Qt::Unchecked);
    } else {
        ui->cbDevices->setEnabled(true);
        ui->cbDevices->setCheckState(checkStateOf(checked, all));
    }
    const int row = ui->twFirmwares->currentRow();
    // The current firmware row mirrors the all-devices box. Signals are blocked so
    // onFirmwareItemChanged does not fire again.
    if (QTableWidgetItem *current = row >= 0 ? ui->twFirmwares->item(row, 0) : nullptr) {
        if (all > 0 && m_updateMode != SavedFirmware) {
            const QSignalBlocker firmwareBlocker(ui->twFirmwares);
            current->setCheckState(ui->cbDevices->checkState());
        }
    }
}

void CompositeUpdate::onDeviceItemChanged(QTableWidgetItem *item)
{
    // Only the check column counts, and offline mode keeps no device ticks.
    if (!item || item->column() != 0 || m_updateMode == OfflineMode)
        return;
    DeviceItem *device = deviceOfRow(item);
    if (!device)
        return;
    // An offline device never stays preselected, even when ticked.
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
    // A click that lands on the partial state ticks every device instead.
    if (state == Qt::PartiallyChecked) {
        state = Qt::Checked;
        const QSignalBlocker blocker(ui->cbDevices);
        ui->cbDevices->setCheckState(state);
    }
    // Hidden rows are skipped. Each tick queues onDeviceItemChanged, which updates
    // preselectedDevices.
    for (int row = 0; row < ui->twDevices->rowCount(); ++row)
        if (!ui->twDevices->isRowHidden(row))
            ui->twDevices->item(row, 0)->setCheckState(state);
}

void CompositeUpdate::onFirmwareItemChanged(QTableWidgetItem *item)
{
    // Partial states come only from the device counters and need no handling.
    if (!item || item->column() != 0 || item->checkState() == Qt::PartiallyChecked)
        return;
    // Ticking a row that is not selected makes it current, so the device table shows its devices.
    if (!item->isSelected()) {
        ui->twFirmwares->setCurrentItem(item);
        fillDevices();
    }
    const HUBRO32BootSectionHeader_t header = headerOfRow(item);
    {
        const QSignalBlocker blocker(ui->twFirmwares);
        // Ticking one firmware unticks the others aimed at the same targets, or every other row in
        // offline mode, so at most one firmware per target stays ticked.
        if (item->checkState() == Qt::Checked) {
            for (int row = 0; row < ui->twFirmwares->rowCount(); ++row) {
                QTableWidgetItem *other = ui->twFirmwares->item(row, 0);
                if (other == item)
                    continue;
                if (m_updateMode == OfflineMode || sameTargets(headerOfRow(other), header))
                    other->setCheckState(Qt::Unchecked);
            }
        }
    }
    updateFirmwareCount();
    const int checked = tickedRows(ui->twFirmwares, false);
    // Select all follows the rows when all or none are ticked; a mixed state leaves it as it was.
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
    // Toggles: an unticked row becomes ticked, while a ticked or partial one becomes unticked.
    const Qt::CheckState state = item->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
    item->setCheckState(state);
    // The device rows follow the new state. Only twFirmwares is blocked, so each device change
    // still queues its handler.
    if (m_updateMode != OfflineMode)
        for (int row = 0; row < ui->twDevices->rowCount(); ++row)
            ui->twDevices->item(row, 0)->setCheckState(state);
    updateFirmwareCount();
}

void CompositeUpdate::selectAll(bool checked)
{
    if (checked) {
        QList<HUBRO32BootSectionHeader_t> headers;
        for (int row = 0; row < ui->twFirmwares->rowCount(); ++row)
            headers << headerOfRow(ui->twFirmwares->item(row, 0));
        untickRows(ui->twFirmwares);
        // Of the firmwares aimed at the same targets, only the newest is ticked. Each ticked row
        // is made current before the blocked tick.
        for (const int row : newestPerTargets(headers)) {
            QTableWidgetItem *item = ui->twFirmwares->item(row, 0);
            ui->twFirmwares->setCurrentItem(item);
            const QSignalBlocker blocker(ui->twFirmwares);
            item->setCheckState(Qt::Checked);
        }
    } else {
        untickRows(ui->twFirmwares);
    }
    ui->pbSelectAll->setChecked(checked);
    // Select all preselects every online device; clearing it preselects none.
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
    untickRows(ui->twDevices);
    // Saved mode only loses its device ticks; the mode itself does not change.
    if (m_updateMode == SavedFirmware)
        return;
    m_updateMode = OfflineMode;
    // Both radios are disabled while the tables are rebuilt, then enabled again.
    ui->rbPackageMode->setEnabled(false);
    ui->rbOfflineMode->setEnabled(false);
    switchMode(true);
    ui->rbPackageMode->setEnabled(true);
    ui->rbOfflineMode->setEnabled(true);
}

void CompositeUpdate::switchToPackage()
{
    // Package mode needs firmware rows to return to.
    if (m_updateMode == PackageMode || ui->twFirmwares->rowCount() == 0)
        return;
    untickRows(ui->twDevices);
    if (m_updateMode == SavedFirmware)
        return;
    m_updateMode = PackageMode;
    switchMode(false);
}

void CompositeUpdate::switchMode(bool offline)
{
    const QSignalBlocker blocker(ui->twFirmwares);
    if (offline) {
        // Walks backwards so removing master-section rows does not skip rows. Master sections have
        // no place offline; other rows are unticked.
        for (int row = ui->twFirmwares->rowCount() - 1; row >= 0; --row) {
            QTableWidgetItem *item = ui->twFirmwares->item(row, 0);
            if (masterSectionTypes().contains(headerOfRow(item).deviceType))
                ui->twFirmwares->removeRow(row);
            else
                item->setCheckState(Qt::Unchecked);
        }
        for (const auto &entry : classes.deviceFirmwares)
            addFirmwareRow(ui->twFirmwares, entry.first->fileHeader(), Qt::Unchecked, 0);
    } else {
        // Package mode is rebuilt from the firmwares loaded so far rather than from the rows
        // shown.
        ui->twFirmwares->setRowCount(0);
        ui->twDevices->setRowCount(0);
        classes = FirmwareClasses();
        preselectedDevices.clear();
        classifyContainers(m_loadedFirmwares);
        fillMasterSections();
        fillDeviceFirmwares();
    }
    for (int column = 0; column < 3; ++column)
        ui->twFirmwares->resizeColumnToContents(column);
    ui->twFirmwares->clearSelection();
    updateFirmwareCount();
    // Select all and the all-devices box work only in package mode.
    ui->pbSelectAll->setEnabled(ui->rbPackageMode->isChecked());
    ui->cbDevices->setEnabled(ui->rbPackageMode->isChecked());
}

void CompositeUpdate::onDevicesChanged(const QList<DeviceItem *> &newDevices)
{
    // Only present devices are kept, guarded like those given to the constructor.
    devices = guarded(presentDevices(newDevices));
    if (m_updateMode == SavedFirmware) {
        if (ui->twFirmwares->rowCount() == 0)
            return; // nothing saved to offer
        // Ticks and scroll position are kept across the rebuild.
        const QHash<int, bool> kept = deviceTicks(ui->twDevices);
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
    // The current firmware row and the scroll position survive the refill. With no row current,
    // the device table is simply emptied.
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
    // Read back by the constructor when the window next opens.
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
    // Several questions offer Yes to all and No to all. Any other answer, such as closing the box,
    // counts as No.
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
    // Partially ticked rows count as chosen here.
    QList<BatchChoice::Firmware> chosen;
    for (int row = 0; row < ui->twFirmwares->rowCount(); ++row) {
        const QTableWidgetItem *item = ui->twFirmwares->item(row, 0);
        if (item->checkState() != Qt::Unchecked)
            chosen << BatchChoice::Firmware{headerOfRow(item), item->text()};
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
    // Each call shows one question and returns the answer askOutdated stored.
    const AskOutdated ask = [this](const OutdatedQuestion &question) {
        askOutdated(tr("The selected software for %1 is outdated").arg(question.name), question.many);
        return m_outdatedAnswer;
    };

    if (m_updateMode == SavedFirmware) {
        const std::optional<QList<DeviceItem *>> devices =
            planStoredImage(savedHeader, preselected(), masterFactsOf(master).type, ask);
        // No list means the user declined; the window stays open.
        if (!devices)
            return;
        emit internalUpdate(*devices, fast);
        close();
        return;
    }

    if (m_updateMode == OfflineMode) {
        for (int row = 0; row < ui->twFirmwares->rowCount(); ++row) {
            QTableWidgetItem *item = ui->twFirmwares->item(row, 0);
            // Offline mode sends only the first fully ticked firmware whose container is found;
            // with none, the window stays open and shows nothing.
            if (item->checkState() != Qt::Checked)
                continue;
            if (const pVORL image = containerOf(classes.deviceFirmwares, headerOfRow(item))) {
                emit offlineUpdate(image);
                close();
                return;
            }
        }
        return;
    }

    BatchChoice choice;
    choice.firmwares = chosen;
    choice.masterSections = classes.masterSections;
    choice.deviceFirmwares = classes.deviceFirmwares;
    choice.devices = preselected();
    choice.master = masterFactsOf(master);
    choice.masterItem = master.data();
    // An empty map, for example after every outdated firmware is refused, sends nothing and keeps
    // the window open.
    const FirmwareMap map = planBatch(choice, ask);
    if (map.isEmpty())
        return;
    emit defaultUpdate(map, fast);
    close();
}
