#include "updatestatusdock.h"

#include "appglobals.h"
#include "checkupdates.h"
#include "compositeupdate.h"
#include "deviceitem.h"
#include "firmwarebatchrun.h"
#include "firmwarematching.h"
#include "hubroitem.h"
#include "messageboxes.h"
#include "progresswidget.h"
#include "screenfit.h"
#include "updatestallwatch.h"
#include "updatestatuswidget.h"
#include "versiontext.h"

#include "ui_updatestatusdock.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int KernelType = 45;

QString addressText(const DeviceItem *device)
{
    return device->data(Qt::UserRole + 3).toString();
}

} // namespace

UpdateStatusDock::UpdateStatusDock(QWidget *parent)
    : QDockWidget(parent), run(new FirmwareBatchRun(this))
{
    registerFirmwareMetaTypes();
    qRegisterMetaType<FirmwareMap>("FirmwareMap");
    buildForm();
    attachTimer.setSingleShot(true);
    connect(&attachTimer, &QTimer::timeout, this, qOverload<>(&UpdateStatusDock::attachToUpdate));
    run->setConfirmTimeout(m_delays.confirm);
    connect(run, &FirmwareBatchRun::imageConfirmed, this, [this](const HUBRO32BootSectionHeader_t &stored) {
        setMasterHeader(stored);
        resumeBatch();
    });
    connect(run, &FirmwareBatchRun::imageNotConfirmed, this, &UpdateStatusDock::imageNotConfirmed);
    connect(run, &FirmwareBatchRun::backupStarted, this, [this] {
        if (!backupWait)
            backupWait = new ProgressWidget;
        backupWait->setTitle(tr("Save configuration"));
        backupWait->setText(tr("Exporting configuration.\nPlease wait..."));
        backupWait->show();
    });
    connect(run, &FirmwareBatchRun::backupEnded, this, [this] {
        if (backupWait)
            backupWait->hide();
    });
    connect(run, &FirmwareBatchRun::backupDeclined, this, [this] {
        dropBatch();
        uploadIdle();
    });

    connect(ui->pbUploadFirmware, &QPushButton::clicked, this, &UpdateStatusDock::openCompositeUpdateWidget);
    connect(ui->cbCollapseAll, &QCheckBox::stateChanged, this, &UpdateStatusDock::onCollapseAllChanged);
    connect(run, &FirmwareBatchRun::uploadStatus, this,
            [this](FirmwareUploadTypes::uploadStatus_t status, unsigned progress) { onUploadStatus(status, progress); });
    connect(run, &FirmwareBatchRun::uploadError, this, &UpdateStatusDock::onUploadError);
    connect(run, &FirmwareBatchRun::uploadProgress, this, &UpdateStatusDock::onUploadProgress);
    connect(run, &FirmwareBatchRun::uploadStarted, this, &UpdateStatusDock::onUploadStarted);
    connect(run, &FirmwareBatchRun::uploadFinished, this, &UpdateStatusDock::onUploadFinished);
    connect(run, &FirmwareBatchRun::autoUpdateSwitchOn, this, &UpdateStatusDock::loadFirmware);
    connect(ui->pbStopUpload, &QPushButton::clicked, this, [this] {
        stopRequested = true;
        summarize(tr("Update stopped."));
        // The stop ends the batch: its master images are not uploaded later.
        dropBatch();
        run->resetUpload();
        QTimer::singleShot(m_delays.recheck, this, [this] {
            if (!uploading && !updating && m_master)
                m_master->readUploadedFirmwareHeaders();
        });
    });
    connect(run, &FirmwareBatchRun::updateFinished, this, &UpdateStatusDock::onUpdateFinished);
    connect(run, &FirmwareBatchRun::deviceUpdateStarted, this, &UpdateStatusDock::onDeviceUpdateStarted);
    connect(run, &FirmwareBatchRun::deviceUpdateProgress, this, &UpdateStatusDock::onUpdateProgress);
    connect(run, &FirmwareBatchRun::deviceUpdateFinished, this, &UpdateStatusDock::onDeviceUpdateFinished);
    connect(run, &FirmwareBatchRun::deviceUpdateFailed, this, &UpdateStatusDock::onDeviceUpdateFailed);
    connect(run, &FirmwareBatchRun::deviceRemoved, this, &UpdateStatusDock::removeDevice);
    connect(ui->pbStopUpdate, &QPushButton::clicked, this, [this] {
        stopRequested = true;
        stopUpdate();
    });
    // The stop offered beside a stalled device's row is the same stop.
    stallWatch = new UpdateStallWatch(this);
    connect(stallWatch, &UpdateStallWatch::stopRequested, ui->pbStopUpdate, &QPushButton::click);
    connect(ui->pbCheckUpdates, &QPushButton::clicked, this, &UpdateStatusDock::showCheckUpdates);
}

UpdateStatusDock::~UpdateStatusDock()
{
    delete ui;
    if (compositeUpdate)
        delete compositeUpdate.data();
    // Parentless: it goes with the dock.
    delete backupWait.data();
}

void UpdateStatusDock::buildForm()
{
    ui = new Ui::UpdateStatusDock;
    ui->setupUi(this);
    ui->pbCheckUpdates->hide();
    setUploadBarColour(QStringLiteral("#96C8FF"));
    // What the last batch did: it outlives the groups (a master image's
    // restart discards them).
    ui->lblUpdateSummary->hide();
}

// ---------------------------------------------------------------- main window's calls

void UpdateStatusDock::setDelays(const Delays &delays)
{
    m_delays = delays;
    run->setConfirmTimeout(delays.confirm);
}

void UpdateStatusDock::setConnectionKind(ConnectionType kind)
{
    run->setConnectionKind(kind);
}

bool UpdateStatusDock::isBatchRunning() const
{
    return run->isRunning();
}

void UpdateStatusDock::setMaster(HubroItem *master)
{
    if (m_master && m_master != master)
        disconnect(m_master, &HubroItem::firmwareHeadersUpdated, this, &UpdateStatusDock::onMasterHeadersRead);
    m_master = master;
    run->setMaster(master);
    if (master) {
        connect(master, &HubroItem::firmwareHeadersUpdated, this, &UpdateStatusDock::onMasterHeadersRead,
                Qt::UniqueConnection);
        // A master connected anew: the failure of an upload on the last connection is told no longer.
        if (!uploading && !uploadFailure.isEmpty()) {
            uploadFailure.clear();
            ui->lblUploadStatus->clear();
            ui->pBarUpload->setValue(0);
            setUploadBarColour(QStringLiteral("#96C8FF"));
        }
    }
    if (compositeUpdate)
        compositeUpdate->setMaster(master);
}

HubroItem *UpdateStatusDock::master() const
{
    return m_master;
}

void UpdateStatusDock::setAvailableDevices(const QList<DeviceItem *> &devices)
{
    // The list grows and shrinks a device at a time: the guards of the
    // devices before the first difference stay.
    int kept = 0;
    while (kept < m_availableDevices.size() && kept < devices.size() && m_availableDevices.at(kept) == devices.at(kept))
        ++kept;
    m_availableDevices.erase(m_availableDevices.begin() + kept, m_availableDevices.end());
    for (int i = kept; i < devices.size(); ++i)
        m_availableDevices << devices.at(i);
    emit availableDevicesUpdated(devices);
}

QList<DeviceItem *> UpdateStatusDock::availableDevices() const
{
    return liveDevicesOf(m_availableDevices);
}

void UpdateStatusDock::setUploadEnabled(bool enabled)
{
    if (enabled)
        ui->gbUpload->setEnabled(true);
    ui->pbUploadFirmware->setEnabled(enabled);
    ui->pbStopUpload->setEnabled(!enabled);
}

bool UpdateStatusDock::isUploadEnabled() const
{
    return ui->pbUploadFirmware->isEnabled();
}

void UpdateStatusDock::uploadIdle()
{
    ui->gbUpload->setEnabled(true);
    ui->pbUploadFirmware->setEnabled(true);
    ui->pbStopUpload->setEnabled(false);
}

void UpdateStatusDock::resetUpload()
{
    uploadCut(tr("the upload was interrupted"));
    run->resetUpload();
    ui->pBarUpload->setValue(0);
    if (uploadFailure.isEmpty())
        ui->lblUploadStatus->clear();
    uploadIdle();
    uploading = false;
}

void UpdateStatusDock::resetState()
{
    if (uploadFailure.isEmpty())
        ui->lblUploadStatus->clear();
    ui->pBarUpload->setValue(0);
    ui->lblUploadedFirmware->setText(tr("No information"));
}

void UpdateStatusDock::showUploadFailure(const QString &text)
{
    uploadFailure = text;
    ui->lblUploadStatus->setText(QStringLiteral("<div style=\"color: red; font-size:large;\">%1</div>").arg(text.toHtmlEscaped()));
}

void UpdateStatusDock::uploadCut(const QString &reason)
{
    if (!uploading)
        return;
    uploading = false;
    const QString text =
        tr("Upload failed: %1; the master may hold an incomplete image: reconnect and upload again").arg(reason);
    qCritical().noquote() << text;
    showUploadFailure(text);
    setUploadBarColour(QStringLiteral("rgb(255, 150, 150)"));
    setCurrUpdateStatusWidgetFailed();
    summarize(tr("The batch ended: the upload was cut."));
    dropBatch();
}

QString UpdateStatusDock::runningWork() const
{
    if (uploading && uploadingImage)
        return tr("The firmware %1 is being uploaded to the master.").arg(UpdateStatusWidget::firmwareText(uploadingImage));
    if (uploading || nextUpload)
        return tr("A firmware is being uploaded to the master.");
    if (updating || run->isUpdateBusy())
        return tr("Devices are being updated with the firmware %1.")
            .arg(UpdateStatusWidget::fileHeaderText(currentFirmwareInfo));
    if (isBatchRunning())
        return tr("A batch update is running: the firmware %1 is next.")
            .arg(UpdateStatusWidget::firmwareText(run->currentImage()));
    if (run->hasMasterImages())
        return tr("A batch update is running: the master's firmware %1 is next.")
            .arg(UpdateStatusWidget::firmwareText(run->nextMasterImage()));
    return QString();
}

bool UpdateStatusDock::checkIdle()
{
    const QString running = runningWork();
    if (running.isEmpty())
        return true;
    qWarning().noquote() << QStringLiteral("Update refused: ") + running;
    showWarningDetails(running, tr("Wait until it ends, or stop it, before starting another upload or update."),
                       tr("Firmware update is running"));
    return false;
}

QString UpdateStatusDock::updateSummary() const
{
    return ui->lblUpdateSummary->text();
}

void UpdateStatusDock::setSummary(const QString &text)
{
    if (text.isEmpty()) {
        masterStage = NoMasterStage;
        summaryDetails.clear();
    }
    ui->lblUpdateSummary->setText(text);
    ui->lblUpdateSummary->setVisible(!text.isEmpty());
}

bool UpdateStatusDock::summarize(const QString &headline)
{
    if (!summaryPending)
        return false;
    summaryPending = false;
    QStringList updated;
    QStringList failed;
    QStringList notUpdated;
    for (UpdateStatusWidget *w : statusWidgetList()) {
        for (DeviceItem *device : w->devices()) {
            const QString name = device->shownName();
            if (w->isUpdated(device))
                updated << name;
            else if (w->isFailed(device))
                failed << name;
            else
                notUpdated << name;
        }
    }
    QStringList lines{headline};
    lines << (updated.isEmpty() ? tr("Updated: none") : tr("Updated: %1").arg(updated.join(QStringLiteral(", "))));
    if (!failed.isEmpty())
        lines << tr("Failed: %1").arg(failed.join(QStringLiteral(", ")));
    if (!notUpdated.isEmpty())
        lines << tr("Not updated: %1").arg(notUpdated.join(QStringLiteral(", ")));
    // In the log at a level the user sees by default when something was left out.
    const bool complete = failed.isEmpty() && notUpdated.isEmpty();
    for (const QString &line : lines) {
        if (complete)
            qWarning().noquote() << line;
        else
            qCritical().noquote() << line;
    }
    masterStage = NoMasterStage;
    summaryDetails = lines.mid(1);
    setSummary(lines.join(QLatin1Char('\n')));
    return true;
}

void UpdateStatusDock::setMasterStage(MasterStage stage)
{
    if (masterStage == NoMasterStage || stage == masterStage)
        return;
    masterStage = stage;
    QString headline;
    switch (stage) {
    case MasterNext:
        headline = tr("Radio devices done; the master's firmware is uploaded next.");
        break;
    case MasterUploading:
        headline = tr("Radio devices done; the master's firmware is being uploaded.");
        break;
    case MasterUploaded:
        headline = tr("Radio devices done; the master's firmware was uploaded.");
        qWarning().noquote() << headline;
        break;
    case MasterNotUploaded:
        headline = tr("Radio devices done; the master's firmware was not uploaded.");
        qCritical().noquote() << headline;
        break;
    case NoMasterStage:
        return;
    }
    ui->lblUpdateSummary->setText((QStringList{headline} + summaryDetails).join(QLatin1Char('\n')));
}

void UpdateStatusDock::forget()
{
    if (currUpdateStatusWidget)
        currUpdateStatusWidget->setStopped();
    summarize(tr("The batch ended: the master went away."));
    dropBatch();
    attachTimer.stop();
    stallWatch->clear();
    updating = false;
    updatingDevice = nullptr;
    run->forgetDevices();
    run->forgetUpdates();
    ui->pbStopUpdate->setEnabled(false);
    // Its devices go with it: the batch window keeps no row of them.
    masterFirmwareInfo = HUBRO32BootSectionHeader_t();
    m_availableDevices.clear();
    emit availableDevicesUpdated({});
    if (compositeUpdate) {
        compositeUpdate->setMaster(nullptr);
        compositeUpdate->setSavedHeader(masterFirmwareInfo);
    }
}

UpdateStatusWidget *UpdateStatusDock::currentStatusWidget() const
{
    return currUpdateStatusWidget;
}

CompositeUpdate *UpdateStatusDock::compositeUpdateWindow() const
{
    return compositeUpdate;
}

QList<UpdateStatusWidget *> UpdateStatusDock::statusWidgetList() const
{
    QList<UpdateStatusWidget *> list;
    for (const QPointer<UpdateStatusWidget> &w : statusWidgets)
        if (w)
            list << w;
    return list;
}

// ---------------------------------------------------------------- status widgets

void UpdateStatusDock::discardStatusWidgets()
{
    for (const QPointer<UpdateStatusWidget> &w : statusWidgets)
        if (w) {
            w->hide();
            w->deleteLater();
        }
    statusWidgets.clear();
    // Whatever had to be said of them was said before they went.
    summaryPending = false;
    currUpdateStatusWidget = nullptr;
    run->clearEntries();
    ui->cbCollapseAll->setEnabled(false);
}

UpdateStatusWidget *UpdateStatusDock::makeStatusWidgets(const QList<DeviceItem *> &devices,
                                                         const HUBRO32BootSectionHeader_t &header,
                                                         const pVORL &firmware)
{
    QList<DeviceItem *> remaining = devices;
    while (!remaining.isEmpty()) {
        DeviceItem *first = remaining.takeFirst();
        QList<DeviceItem *> group{first};
        for (int i = remaining.size() - 1; i >= 0; --i)
            if (remaining.at(i)->deviceType() == first->deviceType())
                group << remaining.takeAt(i);
        auto *w = new UpdateStatusWidget;
        connect(w, &UpdateStatusWidget::visibilityChanged, this, &UpdateStatusDock::onGroupVisibilityChanged);
        const QString text = deviceTypeName(header.deviceType) + QLatin1Char(' ') + tr("hw ")
                             + QString::number(first->hardwareVersion().majorVersion()) + QLatin1Char(' ') + tr("fw ")
                             + versionToString(first->firmwareVersion());
        w->setText(text);
        w->setFileHeader(header);
        if (firmware)
            w->setFirmware(firmware);
        w->setDevices(group);
        ui->scrollLayout->insertWidget(ui->scrollLayout->count() - 1, w);
        statusWidgets << w;
        ui->cbCollapseAll->setEnabled(true);
        summaryPending = true;
    }
    const QList<UpdateStatusWidget *> list = statusWidgetList();
    return list.isEmpty() ? nullptr : list.first();
}

void UpdateStatusDock::onCollapseAllChanged(int state)
{
    if (collapseGuard)
        return;
    if (state == Qt::PartiallyChecked) {
        ui->cbCollapseAll->setCheckState(Qt::Checked);
        return;
    }
    for (UpdateStatusWidget *w : statusWidgetList())
        w->setCollapsed(state == Qt::Checked);
}

void UpdateStatusDock::onGroupVisibilityChanged(bool state)
{
    collapseGuard = true;
    const QList<UpdateStatusWidget *> widgets = statusWidgetList();
    if (widgets.size() < 2) {
        ui->cbCollapseAll->setCheckState(state ? Qt::Unchecked : Qt::Checked);
    } else {
        int visible = 0;
        for (UpdateStatusWidget *w : widgets)
            if (!w->isCollapsed())
                ++visible;
        ui->cbCollapseAll->setCheckState(visible == widgets.size() ? Qt::Unchecked : Qt::PartiallyChecked);
    }
    QCoreApplication::processEvents();
    collapseGuard = false;
}

// ---------------------------------------------------------------- batch window

CompositeUpdate *UpdateStatusDock::openCompositeUpdateWidget()
{
    // No second upload or update while one runs, whichever road asks.
    if (!checkIdle())
        return nullptr;
    if (!compositeUpdate) {
        auto *window = new CompositeUpdate(masterFirmwareInfo, availableDevices(), m_master, this);
        compositeUpdate = window;
        connect(window, &CompositeUpdate::internalUpdate, this, &UpdateStatusDock::onInternalUpdate);
        connect(window, &CompositeUpdate::defaultUpdate, this, &UpdateStatusDock::onDefaultUpdate);
        connect(window, &CompositeUpdate::offlineUpdate, this, &UpdateStatusDock::onOfflineUpdate);
        connect(this, &UpdateStatusDock::availableDevicesUpdated, window, &CompositeUpdate::onDevicesChanged);
        connect(window, &QObject::destroyed, this, [this] { compositeUpdate = nullptr; });
    }
    fitOnScreen(compositeUpdate);
    compositeUpdate->show();
    return compositeUpdate;
}

void UpdateStatusDock::openFiles(const QStringList &fileNames)
{
    if (CompositeUpdate *window = openCompositeUpdateWidget())
        window->loadFirmwareFiles(fileNames);
}

void UpdateStatusDock::closeCompasiteUpdateWidget()
{
    if (!compositeUpdate)
        return;
    CompositeUpdate *window = compositeUpdate;
    window->disconnect();
    disconnect(window);
    disconnect(this, &UpdateStatusDock::availableDevicesUpdated, window, nullptr);
    compositeUpdate = nullptr;
    window->close();
}

CheckUpdates *UpdateStatusDock::showCheckUpdates()
{
    if (!checkUpdatesWindow)
        checkUpdatesWindow = new CheckUpdates(availableDevices());
    checkUpdatesWindow->show();
    checkUpdatesWindow->setInfoText(tr("Attention! Before updating, you need to make sure that the new versions of "
                                       "HUBRO and sensor software are compatible!"),
                                    QStringLiteral("color: rgb(0, 0, 0);"));
    return checkUpdatesWindow;
}

// ---------------------------------------------------------------- master uploads

void UpdateStatusDock::startMasterBatch()
{
    run->prepareMasterUploads();
    uploadMasterFirmware();
}

void UpdateStatusDock::upload(const pVORL &firmware)
{
    run->upload(firmware);
}

void UpdateStatusDock::uploadMasterFirmware()
{
    if (summarize(tr("Radio devices done; the master's firmware is uploaded next.")))
        masterStage = MasterNext;
    discardStatusWidgets();
    if (!run->hasMasterImages())
        return;
    const pVORL image = run->takeMasterImage();
    nextUpload = image;
    currentFirmwareInfo = image->fileHeader();
    if (run->needsBackup(image)) {
        run->backupThenUpload(image, [this] { return availableDevices(); });
        return;
    }
    qDebug() << "uploadManager->upload(vorl);";
    upload(image);
}

void UpdateStatusDock::nextFirmware(const pVORL &firmware)
{
    if (!firmware) {
        qCritical() << "Nullptr firmware in UpdateStatusDock::nextFirmware";
        return;
    }
    if (!isBatchRunning()) {
        if (run->isAutoUpdateOn()) {
            discardStatusWidgets();
        } else {
            for (DeviceItem *device : availableDevices()) {
                if ((device->deviceType() & 0xFF) != firmware->deviceType()
                    || device->hardwareVersion().majorVersion() != firmware->hardwareVersion().majorVersion())
                    continue;
                discardStatusWidgets();
                run->addEntry(firmware, {device});
                makeStatusWidgets({device}, firmware->fileHeader(), firmware);
            }
            // Past the last entry: no batch runs.
            run->endEntries();
        }
    }
    currentFirmwareInfo = firmware->fileHeader();
    upload(firmware);
}

void UpdateStatusDock::loadFirmware()
{
    nextFirmware(offlineFirmware);
}

void UpdateStatusDock::onOfflineUpdate(const pVORL &firmware)
{
    if (!checkIdle())
        return;
    setSummary(QString());
    qDebug() << "Offline updating init";
    discardStatusWidgets();
    offlineFirmware = firmware;
    QTimer::singleShot(m_delays.step, this, [this] { run->setAutoUpdate(true); });
}

void UpdateStatusDock::onUploadStarted(const pVORL &firmware)
{
    uploadingImage = firmware;
    nextUpload.reset();
    uploadFailure.clear();
    ui->pBarUpload->setValue(0);
    ui->pbUploadFirmware->setEnabled(false);
    ui->pbStopUpload->setEnabled(true);
    ui->pbStopUpdate->setEnabled(false);
    uploading = true;
    stopRequested = false;
    if (masterStage == MasterNext)
        setMasterStage(MasterUploading);
    const QString text = UpdateStatusWidget::firmwareText(firmware);
    ui->lblUploadStatus->setText(tr("Upload firmware %1 to device").arg(text));
    qDebug().noquote() << QStringLiteral("Upload started. Firmware ") + text;
}

void UpdateStatusDock::onUploadProgress(unsigned progress)
{
    // Called for every line sent: the bar is restyled only when its colour
    // changes, and repainted only when the percentage does (setValue).
    setUploadBarColour(QStringLiteral("#96C8FF"));
    ui->pBarUpload->setValue(int(progress));
    uploading = true;
}

void UpdateStatusDock::setUploadBarColour(const QString &colour)
{
    if (colour == uploadBarColour)
        return;
    uploadBarColour = colour;
    ui->pBarUpload->setStyleSheet(UpdateStatusWidget::makeStyleSheet(1, colour));
}

QString UpdateStatusDock::statusText(FirmwareUploadTypes::uploadStatus_t status) const
{
    switch (status) {
    case FirmwareUploadTypes::Erasing:
        return tr("Busy erasing flash memory");
    case FirmwareUploadTypes::CheckingErase:
        return tr("Busy checking flash memory");
    case FirmwareUploadTypes::Writing:
        return tr("Upload firmware %1 to device").arg(UpdateStatusWidget::fileHeaderText(currentFirmwareInfo));
    case FirmwareUploadTypes::Verifying:
        return tr("Checking uploaded firmware");
    case FirmwareUploadTypes::Finished:
        return tr("Upload finished");
    case FirmwareUploadTypes::Stopped:
        return tr("Upload stopped");
    }
    return QString();
}

void UpdateStatusDock::onUploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress)
{
    if (!(status == FirmwareUploadTypes::Stopped && !uploading))
        qDebug().noquote() << QStringLiteral("Upload status %1: %2").arg(statusText(status)).arg(progress);
    ui->pBarUpload->setValue(int(progress));
    const auto stopped = [this] {
        setUploadBarColour(QStringLiteral("rgb(255, 255, 150)"));
        ui->gbUpload->setEnabled(true);
        ui->pbUploadFirmware->setEnabled(true);
        ui->pbStopUpload->setEnabled(false);
        ui->pbStopUpdate->setEnabled(false);
        uploading = false;
        discardStatusWidgets();
    };
    const bool autoUpdate = run->isAutoUpdateOn();
    if (autoUpdate && status == FirmwareUploadTypes::Finished) {
        ui->lblUploadStatus->setText(tr("Offline update mode is on"));
        ui->pbStopUpload->setEnabled(false);
        qDebug() << "***?RESTART?***";
        return;
    }
    if (autoUpdate && status == FirmwareUploadTypes::Stopped) {
        if (uploadFailure.isEmpty())
            ui->lblUploadStatus->setText(tr("Upload stopped"));
        QTimer::singleShot(1000, this, [this] { run->setAutoUpdate(false); });
        stopped();
        return;
    }
    ui->lblUploadStatus->setText(statusText(status));
    switch (status) {
    case FirmwareUploadTypes::Erasing:
        emit uploadPreparationStart();
        ui->pbStopUpload->setEnabled(true);
        if (!statusWidgetList().isEmpty())
            ui->lblUploadedFirmware->setText(tr("No information"));
        break;
    case FirmwareUploadTypes::Writing:
        emit uploadPreparationStop();
        break;
    case FirmwareUploadTypes::Finished:
        ui->pbStopUpload->setEnabled(false);
        qDebug() << "***?RESTART?***";
        break;
    case FirmwareUploadTypes::Stopped:
        // A cut or failed upload keeps saying so.
        if (!uploadFailure.isEmpty())
            showUploadFailure(uploadFailure);
        stopped();
        break;
    default:
        break;
    }
}

void UpdateStatusDock::onUploadError(FirmwareUploadManager::uploadError_t error)
{
    static const char *const texts[] = {
        QT_TR_NOOP("Failed to erase flash memory"), QT_TR_NOOP("Memory check failed"),
        QT_TR_NOOP("Failed to write firmware to flash memory"), QT_TR_NOOP("Firmware check failed"),
        QT_TR_NOOP("General failure"), QT_TR_NOOP("Uploaded firmware is corrupt"),
    };
    const int index = int(error);
    const QString text = index >= 0 && index < 6 ? tr(texts[index]) : QString();
    const QString failure = tr("Upload failed: %1; the master may hold an incomplete image: upload again").arg(text);
    qCritical().noquote() << failure;
    showUploadFailure(failure);
    setCurrUpdateStatusWidgetFailed();
    // Idle first: going on starts the next upload, whose buttons must stay.
    updating = false;
    uploading = false;
    ui->gbUpload->setEnabled(true);
    ui->pbUploadFirmware->setEnabled(true);
    ui->pbStopUpload->setEnabled(false);
    if (error == FirmwareUploadManager::VerifyError && run->hasNextEntry()) {
        const int answer = askWarning(tr("Warning! Uploaded firmware is corrupt, uploading stopped.\nDo you want to proceed?"),
                                      QString(), tr("Upload error"), QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes && run->advance()) {
            nextFirmware(run->currentImage());
            return;
        }
    }
    // The batch ends here: a later header read resumes nothing of it.
    summarize(tr("The batch ended: %1.").arg(text));
    dropBatch();
}

void UpdateStatusDock::askRestart(const QString &heading, const QString &question, const QString &text)
{
    const int answer = askUser(text, question, heading, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        if (m_master)
            m_master->stopUploadTimer();
        emit waitUpdateComplate(currentFirmwareInfo.deviceType);
    } else if (m_master) {
        m_master->readUploadedFirmwareHeaders();
    }
}

void UpdateStatusDock::onUploadFinished()
{
    ui->pBarUpload->setValue(100);
    setUploadBarColour(QStringLiteral("#96ff96"));
    uploadIdle();
    uploading = false;
    if (run->isAutoUpdateOn()) {
        if (m_master)
            m_master->readUploadedFirmwareHeaders();
        return;
    }
    const int type = currentFirmwareInfo.deviceType;
    const bool radioModule = type == 0 || type == 40 || type == 43;
    const bool core = type == 1 || type == 41 || type == 44 || type == 141 || type == KernelType;
    if (!radioModule && !core) {
        if (!statusWidgetList().isEmpty()) {
            ui->pbStopUpdate->setEnabled(true);
            stopRequested = false;
        }
        // The batch goes on once the master's header names this image.
        if (isBatchRunning() && uploadingImage)
            run->awaitConfirmation(uploadingImage);
        if (m_master)
            m_master->readUploadedFirmwareHeaders();
        return;
    }
    if (run->hasMasterImages()) {
        QCoreApplication::processEvents();
        QTimer::singleShot(m_delays.nextImage, this, [this] {
            if (!run->hasMasterImages())
                return;
            const pVORL image = run->takeMasterImage();
            currentFirmwareInfo = image->fileHeader();
            upload(image);
        });
        return;
    }
    if (masterStage == MasterUploading)
        setMasterStage(MasterUploaded);
    QString heading;
    QString question;
    QString text = tr("Device needs to be restarted in order to install new firmware.");
    if (radioModule) {
        heading = run->severalMasterImages() ? tr("New core and radio firmwares uploaded") : tr("New radio firmware uploaded");
        question = run->severalMasterImages() ? tr("Restart now?")
                                    : tr("Restart now? Click \"No\" if you also want to upload new core firmware.");
    } else {
        const bool both = run->severalMasterImages() || type == KernelType;
        heading = both ? tr("New core and radio firmwares uploaded") : tr("New core firmware uploaded");
        question = both ? tr("Restart now?")
                        : tr("Restart now? Click \"No\" if you also want to upload new radio firmware.");
    }
    if (type == KernelType) {
        heading = tr("Basic kernel software uploaded");
        text = tr("Basic kernel software is ready to install.") + QString(44, QLatin1Char(' '));
        discardStatusWidgets();
        ui->pbUploadFirmware->setEnabled(false);
        DeviceItem *flashItem = m_master ? m_master->uploadedFirmwareInfo() : nullptr;
        if (flashItem) {
            UpdateStatusWidget *w = makeStatusWidgets({flashItem}, currentFirmwareInfo, pVORL());
            currUpdateStatusWidget = w;
            if (w)
                w->setCurrent();
            run->setFastMode(false);
            run->startAndStop({flashItem}, currentFirmwareInfo);
        }
    }
    askRestart(heading, question, text);
}

void UpdateStatusDock::setMasterHeader(const HUBRO32BootSectionHeader_t &header)
{
    masterFirmwareInfo = header;
    currentFirmwareInfo = header;
    if (compositeUpdate)
        compositeUpdate->setSavedHeader(header);
    ui->lblUploadedFirmware->setText(tr("No information"));
    if (header.buildTime == 0 || header.deviceType == 0 || header.deviceType == 1)
        return;
    run->setFirmwareSize(header.firmwareSize);
    const QVersionNumber version = versionOfPackedWord(header.firmwareVersion);
    ui->lblUploadedFirmware->setText(
        QStringLiteral("%3 - %1 (%2)")
            .arg(deviceTypeName(header.deviceType),
                 QDateTime::fromSecsSinceEpoch(qint64(header.buildTime)).toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                 QStringLiteral("%1.%2").arg(version.majorVersion()).arg(version.minorVersion())));
    uploadIdle();
}

void UpdateStatusDock::checkIfUpdateRequired()
{
    // An image about to go up (its backup being made) counts as uploading:
    // the master's header read here would take the image's place.
    if (run->isUpdateBusy() || updating || uploading || nextUpload) {
        if (run->isUpdateBusy())
            qDebug() << "Update manager is busy. Update check canceled";
        else if (updating)
            qDebug() << "Updating in progress. Update check canceled";
        else
            qDebug() << "Uploading in progress. Update check canceled";
        ui->pbUploadFirmware->setEnabled(false);
        return;
    }
    if (!m_master)
        return;
    const HUBRO32BootSectionHeader_t header = m_master->firmwareDates();
    if (header.deviceType == 0 && header.hardwareVersion == 0) {
        setMasterHeader(HUBRO32BootSectionHeader_t());
        return;
    }
    if (header.deviceType > 73)
        return;
    setMasterHeader(header);
    // An image uploaded for the batch is confirmed by the header read first.
    if (run->isAwaitingConfirmation())
        return;
    resumeBatch();
}

void UpdateStatusDock::resumeBatch()
{
    if (!isBatchRunning())
        return;
    const QList<DeviceItem *> devices = run->currentDevices();
    if (devices.isEmpty()) {
        // Its devices went while the image was uploaded: on as after a group.
        continueBatch();
        return;
    }
    updateNext(devices);
}

void UpdateStatusDock::onMasterHeadersRead()
{
    if (run->isAwaitingConfirmation() && m_master)
        run->headersRead(m_master->firmwareDates());
}

void UpdateStatusDock::imageNotConfirmed(const pVORL &image)
{
    const QString headline = tr("The master did not confirm the uploaded image %1: no device was updated with it.")
                                 .arg(UpdateStatusWidget::firmwareText(image));
    setCurrUpdateStatusWidgetFailed();
    QStringList lines;
    if (summaryPending) {
        summarize(headline);
        lines = updateSummary().split(QLatin1Char('\n'));
        lines.removeFirst();
    }
    dropBatch();
    updating = false;
    ui->pbStopUpdate->setEnabled(false);
    uploadIdle();
    showWarningDetails(headline, lines.join(QLatin1Char('\n')), tr("Device update"));
}

// ---------------------------------------------------------------- radio-device updates

void UpdateStatusDock::onDefaultUpdate(const FirmwareMap &map, bool fMode)
{
    if (map.isEmpty()) {
        showInformationMessage(tr("There is no selected firmwares."), tr("Firmware upload"));
        return;
    }
    if (!checkIdle())
        return;
    setSummary(QString());
    ui->pbUploadFirmware->setEnabled(false);
    qDebug().noquote() << QStringLiteral("Default update of %1 firmwares").arg(map.size());
    discardStatusWidgets();
    const QList<FirmwareBatchRun::Entry> &entries = run->plan(map);
    if (entries.isEmpty()) {
        if (run->hasMasterImages())
            QTimer::singleShot(m_delays.step, this, &UpdateStatusDock::startMasterBatch);
        return;
    }
    for (const FirmwareBatchRun::Entry &entry : entries)
        makeStatusWidgets(entry.liveDevices(), entry.firmware->fileHeader(), entry.firmware);
    run->setFastMode(fMode);
    QString names = QStringLiteral("Devices for update: ");
    for (const DeviceItem *device : entries.first().liveDevices())
        names += QStringLiteral("%1 %2 (%3) ")
                     .arg(addressText(device), device->itemTypeName())
                     .arg(device->serialNumber());
    qDebug().noquote() << names;
    QTimer::singleShot(m_delays.step, this, [this] {
        if (!isBatchRunning())
            return;
        run->setAutoUpdate(false);
        nextFirmware(run->currentImage());
    });
}

void UpdateStatusDock::onInternalUpdate(const QList<DeviceItem *> &devices, bool fMode)
{
    if (!checkIdle())
        return;
    setSummary(QString());
    startInternalUpdate(devices, fMode);
}

void UpdateStatusDock::startInternalUpdate(const QList<DeviceItem *> &devices, bool fMode)
{
    discardStatusWidgets();
    ui->pbUploadFirmware->setEnabled(false);
    QList<DeviceItem *> ofType;
    for (DeviceItem *device : devices)
        if ((device->deviceType() & 0xFF) == masterFirmwareInfo.deviceType)
            ofType << device;
    makeStatusWidgets(ofType, currentFirmwareInfo, pVORL());
    run->setFastMode(fMode);
    updateNext(devices);
}

void UpdateStatusDock::nextDevice(UpdateStatusWidget *widget)
{
    if (!widget)
        return;
    currUpdateStatusWidget = widget;
    widget->setCurrent();
    QCoreApplication::processEvents();
    currentFirmwareInfo = widget->fileHeader();
    updateNext(widget->devices());
}

void UpdateStatusDock::updateNext(const QList<DeviceItem *> &devices)
{
    ui->gbUpload->setEnabled(false);
    if (devices.isEmpty()) {
        run->updateDevices(devices, currentFirmwareInfo);
        return;
    }
    updating = true;
    if (run->updateDevices(devices, currentFirmwareInfo))
        return;
    // None of them can take the image (offline, another type): the group has
    // failed and the batch goes on as after it, instead of waiting for ever.
    if (currUpdateStatusWidget) {
        for (DeviceItem *device : devices)
            currUpdateStatusWidget->setDeviceResult(device, false);
    } else {
        setCurrUpdateStatusWidgetFailed();
    }
    updating = false;
    onUpdateFinished({}, devices);
}

void UpdateStatusDock::setupUpdateStatusWidget(UpdateStatusWidget *w, int radioAddress, bool &match)
{
    if (!w)
        return;
    DeviceItem *found = nullptr;
    for (DeviceItem *device : w->devices())
        if (device->deviceId() == radioAddress)
            found = device;
    if (found) {
        match = true;
        w->setCurrent();
        currUpdateStatusWidget = w;
    }
    if (currUpdateStatusWidget) {
        ui->scrollArea->ensureWidgetVisible(currUpdateStatusWidget, 10, 10);
        if (found)
            w->scrollToDevice(found);
    }
}

void UpdateStatusDock::onDeviceUpdateStarted(DeviceItem *device)
{
    ui->pbUploadFirmware->setEnabled(false);
    ui->pbStopUpload->setEnabled(false);
    ui->pbStopUpdate->setEnabled(true);
    bool match = false;
    const pVORL image = run->currentImage();
    for (UpdateStatusWidget *w : statusWidgetList()) {
        if (match)
            break;
        if (!run->entries().isEmpty() && w->firmware() != image)
            continue;
        setupUpdateStatusWidget(w, device ? device->deviceId() : -1, match);
    }
    if (match) {
        updatingDevice = device;
        stallWatch->follow(currUpdateStatusWidget, device, m_delays.stall);
        return;
    }
    qWarning() << "No updateable device found";
    ui->gbUpload->setEnabled(true);
    ui->pbUploadFirmware->setEnabled(true);
    ui->pbStopUpload->setEnabled(false);
    ui->pbStopUpdate->setEnabled(false);
    updatingDevice = nullptr;
}

void UpdateStatusDock::onUpdateProgress(unsigned percent)
{
    if (currUpdateStatusWidget && updatingDevice)
        currUpdateStatusWidget->setProgress(updatingDevice, int(percent));
    stallWatch->progress(int(percent));
}

void UpdateStatusDock::onDeviceUpdateFinished(DeviceItem *device)
{
    stallWatch->clear();
    if (currUpdateStatusWidget)
        currUpdateStatusWidget->setDeviceResult(device, true);
    run->deviceUpdated(device); // updated: not for the stop's report
    updating = false;
}

void UpdateStatusDock::onDeviceUpdateFailed(DeviceItem *device)
{
    stallWatch->clear();
    if (!currUpdateStatusWidget)
        return;
    // The queue goes on with the rest of the group; the batch moves on once,
    // when the group has finished.
    currUpdateStatusWidget->setDeviceResult(device, false);
    updating = false;
    ui->pbStopUpdate->setEnabled(run->isUpdateBusy());
}

void UpdateStatusDock::setCurrUpdateStatusWidgetFailed()
{
    if (!isBatchRunning())
        return;
    const pVORL image = run->currentImage();
    for (DeviceItem *device : run->currentDevices())
        for (UpdateStatusWidget *w : statusWidgetList())
            if (w->firmware() == image && w->contains(device->deviceId()))
                w->setDeviceResult(device, false);
}

void UpdateStatusDock::onUpdateFinished(const QList<DeviceItem *> &updatedDevices,
                                        const QList<DeviceItem *> &failedDevices)
{
    Q_UNUSED(failedDevices)
    updating = false;
    if (UpdateStatusWidget *current = currUpdateStatusWidget) {
        if (current->devices().size() == updatedDevices.size())
            current->updateText();
        for (UpdateStatusWidget *w : statusWidgetList()) {
            if (w == current || w->state() != UpdateStatusWidget::NotStarted)
                continue;
            const bool sameImage = current->firmware() && w->firmware() == current->firmware();
            const bool sameHeader = !current->firmware() && current->fileHeader().deviceType != 0
                                    && w->fileHeader() == current->fileHeader();
            if (sameImage || sameHeader) {
                nextDevice(w);
                return;
            }
        }
    }
    continueBatch();
}

void UpdateStatusDock::continueBatch()
{
    if (isBatchRunning() && run->advance()) {
        nextFirmware(run->currentImage());
        return;
    }
    if (run->hasMasterImages()) {
        run->endEntries();
        uploadMasterFirmware();
        return;
    }
    finishBatch();
}

void UpdateStatusDock::finishBatch()
{
    if (!run->entries().isEmpty())
        qDebug() << (stopRequested ? "Update stopped" : "Update complite");
    summarize(stopRequested ? tr("Update stopped.") : tr("Update finished."));
    run->endEntries();
    ui->pbStopUpdate->setEnabled(false);
    ui->gbUpload->setEnabled(true);
    if (m_master)
        m_master->sendDeviceUpdateEnd();
    uploadIdle();
}

void UpdateStatusDock::dropBatch()
{
    if (masterStage == MasterNext || masterStage == MasterUploading)
        setMasterStage(MasterNotUploaded);
    run->drop();
    nextUpload.reset();
    currUpdateStatusWidget = nullptr;
}

void UpdateStatusDock::removeDevice(DeviceItem *device)
{
    if (!device)
        return;
    run->removeDevice(device);
    for (UpdateStatusWidget *w : statusWidgetList())
        w->removeDevice(device);
    if (updatingDevice == device)
        updatingDevice = nullptr;
}

void UpdateStatusDock::stopUpdate()
{
    stallWatch->clear();
    if (currUpdateStatusWidget)
        currUpdateStatusWidget->setStopped();
    // Groups the batch had not reached say so too.
    if (isBatchRunning())
        for (UpdateStatusWidget *w : statusWidgetList())
            if (w->state() == UpdateStatusWidget::NotStarted)
                w->setStopped();
    summarize(tr("Update stopped."));
    // The stop ends the batch: no group, image or master upload follows.
    dropBatch();
    run->stopUpdates();
    ui->gbUpload->setEnabled(true);
    ui->pbUploadFirmware->setEnabled(true);
    ui->pbStopUpload->setEnabled(false);
    ui->pbStopUpdate->setEnabled(false);
    updating = false;
    const QList<DeviceItem *> deferred = run->takeDeferred();
    if (deferred.isEmpty())
        return;
    QStringList lines;
    for (const DeviceItem *device : deferred)
        lines << QStringLiteral("(%1)").arg(addressText(device));
    showWarningMessage(tr("Not updated NILVO(s):\n%1").arg(lines.join(QLatin1Char('\n'))), tr("Updating stop"));
}

void UpdateStatusDock::attachToUpdate(int addr)
{
    attachAddress = addr;
    ui->gbUpload->setEnabled(false);
    attachTimer.start(m_delays.attach);
}

void UpdateStatusDock::attachToUpdate()
{
    qDebug() << "UpdateStatusDock::attachToUpdate()";
    for (DeviceItem *device : availableDevices()) {
        if (device->deviceId() != attachAddress)
            continue;
        currentFirmwareInfo = masterFirmwareInfo;
        run->setFirmwareSize(masterFirmwareInfo.firmwareSize);
        startInternalUpdate({device}, run->fastMode());
    }
    for (UpdateStatusWidget *w : statusWidgetList()) {
        for (DeviceItem *device : w->devices()) {
            if (device->data(Qt::UserRole).toInt() != attachAddress || !updating)
                continue;
            if (run->isUpdateBusy())
                qWarning() << "run->isUpdateBusy()";
            run->attachUpdate(device);
        }
    }
}
