#include "updatestatusdock.h"

#include "appglobals.h"
#include "checkupdates.h"
#include "compositeupdate.h"
#include "deviceitem.h"
#include "firmwarematching.h"
#include "hubroitem.h"
#include "progresswidget.h"
#include "screenfit.h"
#include "updatestallwatch.h"
#include "updatestatuswidget.h"
#include "uploadhalf.h"
#include "versiontext.h"

#include "ui_updatestatusdock.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

UpdateStatusDock::UpdateStatusDock(QWidget *parent) : QDockWidget(parent), run(new FirmwareBatchRun(this))
{
    registerFirmwareMetaTypes();
    qRegisterMetaType<FirmwareMap>("FirmwareMap");
    buildForm();
    stallWatch = new UpdateStallWatch(this);
    followRun();
    showUploadHalf();

    connect(ui->pbUploadFirmware, &QPushButton::clicked, this, &UpdateStatusDock::openCompositeUpdateWidget);
    connect(ui->cbCollapseAll, &QCheckBox::stateChanged, this, &UpdateStatusDock::onCollapseAllChanged);
    connect(ui->pbStopUpload, &QPushButton::clicked, run, &FirmwareBatchRun::stopUpload);
    connect(ui->pbStopUpdate, &QPushButton::clicked, run, &FirmwareBatchRun::requestStop);
    // The stop offered beside a stalled device's row is the same stop.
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
    // What the last batch did: it outlives the groups (a master image's
    // restart discards them).
    ui->lblUpdateSummary->hide();
}

void UpdateStatusDock::followRun()
{
    const FirmwareBatchRun::Parts &parts = run->parts();
    connect(parts.controls, &FirmwareBatchControls::changed, this, &UpdateStatusDock::applyControls);
    connect(parts.summary, &FirmwareBatchSummary::changed, this, &UpdateStatusDock::showSummary);

    FirmwareBatchMaster *masterSide = parts.master;
    connect(masterSide, &FirmwareBatchMaster::masterHeaderChanged, this, &UpdateStatusDock::showMasterHeader);
    connect(masterSide, &FirmwareBatchMaster::uploadHalfChanged, this, &UpdateStatusDock::showUploadHalf);
    connect(masterSide, &FirmwareBatchMaster::uploadStatus, this, &UpdateStatusDock::showUploadStatus);
    connect(masterSide, &FirmwareBatchMaster::restartAccepted, this, &UpdateStatusDock::waitUpdateComplate);
    connect(masterSide, &FirmwareBatchMaster::backupStarted, this, [this] {
        if (!backupWait)
            backupWait = new ProgressWidget;
        backupWait->setTitle(tr("Save configuration"));
        backupWait->setText(tr("Exporting configuration.\nPlease wait..."));
        backupWait->show();
    });
    connect(masterSide, &FirmwareBatchMaster::backupEnded, this, [this] {
        if (backupWait)
            backupWait->hide();
    });

    FirmwareBatchGroups *groups = parts.groups;
    connect(groups, &FirmwareBatchGroups::groupAdded, this, &UpdateStatusDock::addGroupWidget);
    connect(groups, &FirmwareBatchGroups::groupsCleared, this, &UpdateStatusDock::discardStatusWidgets);
    connect(groups, &FirmwareBatchGroups::groupCurrent, this, [this](int index) {
        if (UpdateStatusWidget *w = widgetOf(index))
            w->setCurrent();
    });
    connect(groups, &FirmwareBatchGroups::currentDevice, this, &UpdateStatusDock::showCurrentDevice);
    connect(groups, &FirmwareBatchGroups::deviceProgress, this, [this](int index, DeviceItem *device, int percent) {
        if (UpdateStatusWidget *w = widgetOf(index))
            w->setProgress(device, percent);
    });
    connect(groups, &FirmwareBatchGroups::deviceUpdateProgress, stallWatch,
            [this](unsigned percent) { stallWatch->progress(int(percent)); });
    connect(groups, &FirmwareBatchGroups::deviceResult, this, [this](int index, DeviceItem *device, bool success) {
        if (UpdateStatusWidget *w = widgetOf(index))
            w->setDeviceResult(device, success);
    });
    connect(groups, &FirmwareBatchGroups::deviceEnded, this, [this] { stallWatch->clear(); });
    connect(groups, &FirmwareBatchGroups::groupStopped, this, [this](int index) {
        if (UpdateStatusWidget *w = widgetOf(index))
            w->setStopped();
    });
    connect(groups, &FirmwareBatchGroups::groupTextRefreshed, this, [this](int index) {
        if (UpdateStatusWidget *w = widgetOf(index))
            w->updateText();
    });
    connect(groups, &FirmwareBatchGroups::deviceLeft, this, [this](DeviceItem *device) {
        for (UpdateStatusWidget *w : statusWidgetList())
            w->removeDevice(device);
    });
}

// ---------------------------------------------------------------- main window's calls

void UpdateStatusDock::setDelays(const Delays &delays)
{
    run->setDelays(delays);
    stallMs = delays.stall;
}

void UpdateStatusDock::setConnectionKind(ConnectionType kind)
{
    run->parts().master->setConnectionKind(kind);
}

void UpdateStatusDock::setMaster(HubroItem *master)
{
    run->setMaster(master);
    if (compositeUpdate)
        compositeUpdate->setMaster(master);
}

HubroItem *UpdateStatusDock::master() const
{
    return run->parts().scope->master();
}

void UpdateStatusDock::setAvailableDevices(const QList<DeviceItem *> &devices)
{
    run->parts().scope->setAvailableDevices(devices);
    emit availableDevicesUpdated(devices);
}

QList<DeviceItem *> UpdateStatusDock::availableDevices() const
{
    return run->parts().scope->availableDevices();
}

void UpdateStatusDock::setUploadEnabled(bool enabled)
{
    run->parts().controls->setUploadEnabled(enabled);
}

bool UpdateStatusDock::isUploadEnabled() const
{
    return ui->pbUploadFirmware->isEnabled();
}

void UpdateStatusDock::applyControls(const FirmwareBatchControls::State &controls)
{
    ui->pbStopUpdate->setEnabled(controls.stopUpdate);
    showUploadHalf();
}

void UpdateStatusDock::showUploadHalf()
{
    const UploadHalfLook look = uploadHalfLook(run->uploadHalf());
    ui->gbUpload->setEnabled(look.group);
    ui->pbUploadFirmware->setEnabled(look.upload);
    ui->pbStopUpload->setEnabled(look.stop);
    ui->lblUploadStatus->setText(look.status);
    setUploadBarColour(look.barColour);
    // Told for every line sent: repainted only when the percentage changes.
    ui->pBarUpload->setValue(look.barValue);
}

void UpdateStatusDock::resetUpload()
{
    run->parts().master->resetUpload();
}

void UpdateStatusDock::resetState()
{
    run->parts().master->clearOutcome();
    ui->lblUploadedFirmware->setText(tr("No information"));
}

void UpdateStatusDock::connectionEnded()
{
    run->parts().master->connectionEnded();
}

void UpdateStatusDock::masterUpdating()
{
    run->parts().master->masterUpdating();
}

void UpdateStatusDock::onMasterUpdateProgress(FirmwareUploadTypes::uploadStatus_t status, unsigned progress)
{
    run->parts().master->masterUpdateProgress(status, progress);
}

void UpdateStatusDock::masterUpdateFailed(const QString &why)
{
    run->parts().master->masterUpdateFailed(why);
}

void UpdateStatusDock::uploadCut(const QString &reason)
{
    run->parts().master->uploadCut(reason);
}

QString UpdateStatusDock::runningWork() const
{
    return run->runningWork();
}

bool UpdateStatusDock::checkIdle()
{
    return run->checkIdle();
}

QString UpdateStatusDock::updateSummary() const
{
    return ui->lblUpdateSummary->text();
}

void UpdateStatusDock::showSummary(const QString &text)
{
    ui->lblUpdateSummary->setText(text);
    ui->lblUpdateSummary->setVisible(!text.isEmpty());
}

void UpdateStatusDock::forget()
{
    run->forget();
    emit availableDevicesUpdated({});
    if (compositeUpdate) {
        compositeUpdate->setMaster(nullptr);
        compositeUpdate->setSavedHeader(run->parts().master->storedHeader());
    }
}

void UpdateStatusDock::checkIfUpdateRequired()
{
    run->checkIfUpdateRequired();
}

void UpdateStatusDock::stopUpdate()
{
    run->stopUpdate();
}

void UpdateStatusDock::attachToUpdate(int addr)
{
    run->attachToUpdate(addr);
}

void UpdateStatusDock::onInternalUpdate(const QList<DeviceItem *> &devices, bool fMode)
{
    run->internalUpdate(devices, fMode);
}

void UpdateStatusDock::onDefaultUpdate(const FirmwareMap &map, bool fMode)
{
    run->defaultUpdate(map, fMode);
}

void UpdateStatusDock::onOfflineUpdate(const pVORL &firmware)
{
    run->offlineUpdate(firmware);
}

void UpdateStatusDock::nextFirmware(const pVORL &firmware)
{
    run->nextFirmware(firmware);
}

// ---------------------------------------------------------------- status widgets

UpdateStatusWidget *UpdateStatusDock::currentStatusWidget() const
{
    return widgetOf(run->parts().groups->currentGroup());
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

UpdateStatusWidget *UpdateStatusDock::widgetOf(int index) const
{
    return index >= 0 && index < statusWidgets.size() ? statusWidgets.at(index).data() : nullptr;
}

void UpdateStatusDock::discardStatusWidgets()
{
    for (const QPointer<UpdateStatusWidget> &w : statusWidgets)
        if (w) {
            w->hide();
            w->deleteLater();
        }
    statusWidgets.clear();
    ui->cbCollapseAll->setEnabled(false);
}

void UpdateStatusDock::addGroupWidget(int index)
{
    const FirmwareBatchGroups::Group &group = run->groups().at(index);
    auto *w = new UpdateStatusWidget;
    connect(w, &UpdateStatusWidget::visibilityChanged, this, &UpdateStatusDock::onGroupVisibilityChanged);
    w->setText(group.text);
    w->setFileHeader(group.header);
    if (group.firmware)
        w->setFirmware(group.firmware);
    w->setDevices(group.liveDevices());
    ui->scrollLayout->insertWidget(ui->scrollLayout->count() - 1, w);
    statusWidgets << w;
    ui->cbCollapseAll->setEnabled(true);
}

void UpdateStatusDock::showCurrentDevice(int index, DeviceItem *device)
{
    UpdateStatusWidget *w = widgetOf(index);
    if (!w)
        return;
    ui->scrollArea->ensureWidgetVisible(w, 10, 10);
    w->scrollToDevice(device);
    stallWatch->follow(w, device, stallMs);
}

void UpdateStatusDock::onCollapseAllChanged(int state)
{
    if (state == Qt::PartiallyChecked) {
        ui->cbCollapseAll->setCheckState(Qt::Checked);
        return;
    }
    for (UpdateStatusWidget *w : statusWidgetList())
        w->setCollapsed(state == Qt::Checked);
}

void UpdateStatusDock::onGroupVisibilityChanged(bool state)
{
    // The box follows the groups: setting it collapses or expands nothing.
    const QSignalBlocker blocker(ui->cbCollapseAll);
    const QList<UpdateStatusWidget *> widgets = statusWidgetList();
    if (widgets.size() < 2) {
        ui->cbCollapseAll->setCheckState(state ? Qt::Unchecked : Qt::Checked);
        return;
    }
    int visible = 0;
    for (UpdateStatusWidget *w : widgets)
        if (!w->isCollapsed())
            ++visible;
    ui->cbCollapseAll->setCheckState(visible == widgets.size() ? Qt::Unchecked : Qt::PartiallyChecked);
}

// ---------------------------------------------------------------- batch window

CompositeUpdate *UpdateStatusDock::openCompositeUpdateWidget()
{
    // No second upload or update while one runs, whichever road asks.
    if (!checkIdle())
        return nullptr;
    if (!compositeUpdate) {
        auto *window = new CompositeUpdate(run->parts().master->storedHeader(), availableDevices(), master(), this);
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

// ---------------------------------------------------------------- the upload half

void UpdateStatusDock::onUploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress)
{
    run->parts().master->handleUploadStatus(status, progress);
}

void UpdateStatusDock::onUploadProgress(unsigned progress)
{
    run->parts().master->handleUploadProgress(progress);
}

void UpdateStatusDock::onUploadFinished()
{
    run->parts().master->handleUploadFinished();
}

void UpdateStatusDock::setUploadBarColour(const QString &colour)
{
    if (colour == uploadBarColour)
        return;
    uploadBarColour = colour;
    ui->pBarUpload->setStyleSheet(UpdateStatusWidget::makeStyleSheet(1, colour));
}

// What an upload of ours tells the window beyond the upload half.
void UpdateStatusDock::showUploadStatus(FirmwareUploadTypes::uploadStatus_t status)
{
    switch (status) {
    case FirmwareUploadTypes::Erasing:
        emit uploadPreparationStart();
        if (!statusWidgetList().isEmpty())
            ui->lblUploadedFirmware->setText(tr("No information"));
        break;
    case FirmwareUploadTypes::Writing:
        emit uploadPreparationStop();
        break;
    default:
        break;
    }
}

void UpdateStatusDock::showMasterHeader(const HUBRO32BootSectionHeader_t &header)
{
    if (compositeUpdate)
        compositeUpdate->setSavedHeader(header);
    ui->lblUploadedFirmware->setText(tr("No information"));
    if (header.buildTime == 0 || header.deviceType == 0 || header.deviceType == 1)
        return;
    const QVersionNumber version = versionOfPackedWord(header.firmwareVersion);
    ui->lblUploadedFirmware->setText(
        QStringLiteral("%3 - %1 (%2)")
            .arg(deviceTypeName(header.deviceType),
                 QDateTime::fromSecsSinceEpoch(qint64(header.buildTime)).toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                 QStringLiteral("%1.%2").arg(version.majorVersion()).arg(version.minorVersion())));
}
