#include "firmwarebatchrun.h"

#include "appglobals.h"
#include "configurationsave.h"
#include "deviceitem.h"
#include "firmwarematching.h"
#include "firmwareuploadmanager.h"
#include "hubroitem.h"
#include "messageboxes.h"
#include "settings.h"
#include "updatemanager.h"
#include "versiontext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <memory>

namespace {

// The texts are the dock's: it shows them.
struct DockText
{
    Q_DECLARE_TR_FUNCTIONS(UpdateStatusDock)
};

constexpr int MeterType = 13;
constexpr int KernelType = 45;
constexpr int SixtyMinuteRole = DeviceRole::ClassFlag;
constexpr int BatteryGoodRole = DeviceRole::MainPowerGood;

QList<QPointer<DeviceItem>> guardedList(const QList<DeviceItem *> &list)
{
    QList<QPointer<DeviceItem>> devices;
    for (DeviceItem *device : list)
        devices << device;
    return devices;
}

QString addressText(const DeviceItem *device)
{
    return device->data(DeviceRole::AddressText).toString();
}

QString uploadErrorText(FirmwareUploadManager::uploadError_t error)
{
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("UpdateStatusDock", "Failed to erase flash memory"),
        QT_TRANSLATE_NOOP("UpdateStatusDock", "Memory check failed"),
        QT_TRANSLATE_NOOP("UpdateStatusDock", "Failed to write firmware to flash memory"),
        QT_TRANSLATE_NOOP("UpdateStatusDock", "Firmware check failed"),
        QT_TRANSLATE_NOOP("UpdateStatusDock", "General failure"),
        QT_TRANSLATE_NOOP("UpdateStatusDock", "Uploaded firmware is corrupt"),
    };
    const int index = int(error);
    return index >= 0 && index < 6 ? DockText::tr(texts[index]) : QString();
}

} // namespace

QList<DeviceItem *> liveDevicesOf(const QList<QPointer<DeviceItem>> &list)
{
    QList<DeviceItem *> devices;
    for (const QPointer<DeviceItem> &device : list)
        if (device)
            devices << device;
    return devices;
}

QList<DeviceItem *> FirmwareBatchRun::Entry::liveDevices() const
{
    return liveDevicesOf(devices);
}

bool FirmwareBatchRun::Group::contains(int deviceNumber) const
{
    for (const QPointer<DeviceItem> &device : devices)
        if (device && device->deviceId() == deviceNumber)
            return true;
    return false;
}

FirmwareBatchRun::FirmwareBatchRun(QObject *parent)
    : QObject(parent), uploadManager(FirmwareUploadManager::instance()), updateManager(UpdateManager::instance())
{
    qRegisterMetaType<FirmwareBatchRun::Controls>();
    connect(uploadManager, &FirmwareUploadManager::uploadStarted, this, &FirmwareBatchRun::handleUploadStarted);
    connect(uploadManager, &FirmwareUploadManager::uploadProgress, this, &FirmwareBatchRun::handleUploadProgress);
    connect(uploadManager, &FirmwareUploadManager::uploadStatus, this, &FirmwareBatchRun::handleUploadStatus);
    connect(uploadManager, &FirmwareUploadManager::uploadFinished, this, &FirmwareBatchRun::handleUploadFinished);
    connect(uploadManager, &FirmwareUploadManager::uploadError, this, &FirmwareBatchRun::handleUploadError);
    // The master took the offline update: its image goes up.
    connect(uploadManager, &FirmwareUploadManager::autoUpdateSwitchOn, this,
            [this] { nextFirmware(offlineFirmware); });
    connect(updateManager, &UpdateManager::updateFinished, this, &FirmwareBatchRun::updateFinished);
    connect(updateManager, &UpdateManager::updateFinished, this,
            [this](const QList<DeviceItem *> &updated) { onUpdateFinished(updated); });
    connect(updateManager, &UpdateManager::deviceUpdateStarted, this, &FirmwareBatchRun::deviceUpdateStarted);
    connect(updateManager, &UpdateManager::deviceUpdateStarted, this, &FirmwareBatchRun::onDeviceUpdateStarted);
    connect(updateManager, &UpdateManager::deviceUpdateProgress, this, &FirmwareBatchRun::deviceUpdateProgress);
    connect(updateManager, &UpdateManager::deviceUpdateProgress, this, &FirmwareBatchRun::onDeviceUpdateProgress);
    connect(updateManager, &UpdateManager::deviceUpdateFinished, this, &FirmwareBatchRun::onDeviceUpdateFinished);
    connect(updateManager, &UpdateManager::deviceUpdateFailed, this, &FirmwareBatchRun::onDeviceUpdateFailed);
    connect(updateManager, &UpdateManager::deviceRemoved, this, &FirmwareBatchRun::onDeviceRemoved);

    m_confirmTimer.setSingleShot(true);
    connect(&m_confirmTimer, &QTimer::timeout, this, [this] {
        const pVORL image = m_awaiting;
        m_awaiting.reset();
        if (image)
            emit imageNotConfirmed(image);
    });
    // Only an image of the running batch is awaited: the batch goes on or ends.
    connect(this, &FirmwareBatchRun::imageConfirmed, this, [this](const HUBRO32BootSectionHeader_t &stored) {
        if (!isRunning())
            return;
        setMasterHeader(stored);
        resumeBatch();
    });
    connect(this, &FirmwareBatchRun::imageNotConfirmed, this, [this](const pVORL &image) {
        if (isRunning())
            imageNotConfirmedEnd(image);
    });
    attachTimer.setSingleShot(true);
    connect(&attachTimer, &QTimer::timeout, this, &FirmwareBatchRun::attachNow);
    // The next master image a while after the last, unless the batch ended meanwhile.
    nextImageTimer.setSingleShot(true);
    connect(&nextImageTimer, &QTimer::timeout, this, [this] {
        if (!hasMasterImages())
            return;
        const pVORL image = takeMasterImage();
        m_currentFirmwareInfo = image->fileHeader();
        upload(image);
    });
    recheckTimer.setSingleShot(true);
    connect(&recheckTimer, &QTimer::timeout, this, [this] {
        if (!uploading && !updating && m_master)
            m_master->readUploadedFirmwareHeaders();
    });
}

void FirmwareBatchRun::setDelays(const Delays &delays)
{
    m_delays = delays;
}

void FirmwareBatchRun::setMaster(HubroItem *master)
{
    if (m_master && m_master != master)
        disconnect(m_master, &HubroItem::firmwareHeadersUpdated, this, nullptr);
    m_master = master;
    if (master)
        connect(master, &HubroItem::firmwareHeadersUpdated, this,
                [this] {
                    if (isAwaitingConfirmation() && m_master)
                        headersRead(m_master->firmwareDates());
                },
                Qt::UniqueConnection);
}

HubroItem *FirmwareBatchRun::master() const
{
    return m_master;
}

void FirmwareBatchRun::setAvailableDevices(const QList<DeviceItem *> &devices)
{
    // The list grows and shrinks a device at a time: the guards of the
    // devices before the first difference stay.
    int kept = 0;
    while (kept < m_availableDevices.size() && kept < devices.size() && m_availableDevices.at(kept) == devices.at(kept))
        ++kept;
    m_availableDevices.erase(m_availableDevices.begin() + kept, m_availableDevices.end());
    for (int i = kept; i < devices.size(); ++i)
        m_availableDevices << devices.at(i);
}

// ---------------------------------------------------------------- controls and summary

void FirmwareBatchRun::setControls(const std::function<void(Controls &)> &change)
{
    change(m_controls);
    emit controlsChanged(m_controls);
}

void FirmwareBatchRun::uploadIdle(bool updateToo)
{
    setControls([updateToo](Controls &c) {
        c.uploadGroup = true;
        c.upload = true;
        c.stopUpload = false;
        if (updateToo)
            c.stopUpdate = false;
    });
}

void FirmwareBatchRun::setUploadEnabled(bool enabled)
{
    setControls([enabled](Controls &c) {
        if (enabled)
            c.uploadGroup = true;
        c.upload = enabled;
        c.stopUpload = !enabled;
    });
}

void FirmwareBatchRun::setSummary(const QString &text)
{
    if (text.isEmpty()) {
        masterStage = NoMasterStage;
        summaryDetails.clear();
    }
    m_summary = text;
    emit summaryChanged(text);
}

bool FirmwareBatchRun::summarize(const QString &headline)
{
    if (!summaryPending)
        return false;
    summaryPending = false;
    QStringList updated;
    QStringList failed;
    QStringList notUpdated;
    for (const Group &group : qAsConst(m_groups)) {
        for (DeviceItem *device : group.liveDevices()) {
            const QString name = device->shownName();
            if (group.updated.contains(device->deviceId()))
                updated << name;
            else if (group.failed.contains(device->deviceId()))
                failed << name;
            else
                notUpdated << name;
        }
    }
    QStringList lines{headline};
    lines << (updated.isEmpty() ? DockText::tr("Updated: none")
                                : DockText::tr("Updated: %1").arg(updated.join(QStringLiteral(", "))));
    if (!failed.isEmpty())
        lines << DockText::tr("Failed: %1").arg(failed.join(QStringLiteral(", ")));
    if (!notUpdated.isEmpty())
        lines << DockText::tr("Not updated: %1").arg(notUpdated.join(QStringLiteral(", ")));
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

void FirmwareBatchRun::setMasterStage(MasterStage stage)
{
    if (masterStage == NoMasterStage || stage == masterStage)
        return;
    masterStage = stage;
    QString headline;
    switch (stage) {
    case MasterNext:
        headline = DockText::tr("Radio devices done; the master's firmware is uploaded next.");
        break;
    case MasterUploading:
        headline = DockText::tr("Radio devices done; the master's firmware is being uploaded.");
        break;
    case MasterUploaded:
        headline = DockText::tr("Radio devices done; the master's firmware was uploaded.");
        qWarning().noquote() << headline;
        break;
    case MasterNotUploaded:
        headline = DockText::tr("Radio devices done; the master's firmware was not uploaded.");
        qCritical().noquote() << headline;
        break;
    case NoMasterStage:
        return;
    }
    m_summary = (QStringList{headline} + summaryDetails).join(QLatin1Char('\n'));
    emit summaryChanged(m_summary);
}

QString FirmwareBatchRun::runningWork() const
{
    if (uploading && m_uploadingImage)
        return DockText::tr("The firmware %1 is being uploaded to the master.")
            .arg(firmwareImageText(m_uploadingImage));
    if (uploading || nextUpload)
        return DockText::tr("A firmware is being uploaded to the master.");
    if (updating || isUpdateBusy())
        return DockText::tr("Devices are being updated with the firmware %1.")
            .arg(firmwareHeaderText(m_currentFirmwareInfo));
    if (isRunning())
        return DockText::tr("A batch update is running: the firmware %1 is next.")
            .arg(firmwareImageText(currentImage()));
    if (hasMasterImages())
        return DockText::tr("A batch update is running: the master's firmware %1 is next.")
            .arg(firmwareImageText(nextMasterImage()));
    return QString();
}

bool FirmwareBatchRun::checkIdle()
{
    const QString running = runningWork();
    if (running.isEmpty())
        return true;
    qWarning().noquote() << QStringLiteral("Update refused: ") + running;
    showWarningDetails(running,
                       DockText::tr("Wait until it ends, or stop it, before starting another upload or update."),
                       DockText::tr("Firmware update is running"));
    return false;
}

// ---------------------------------------------------------------- groups

void FirmwareBatchRun::clearGroups()
{
    m_groups.clear();
    // Whatever had to be said of them was said before they went.
    summaryPending = false;
    m_currentGroup = -1;
    m_queue.clear();
    m_current = 0;
    emit groupsCleared();
}

void FirmwareBatchRun::makeGroups(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header,
                                  const pVORL &firmware)
{
    QList<DeviceItem *> remaining = devices;
    while (!remaining.isEmpty()) {
        DeviceItem *first = remaining.takeFirst();
        QList<DeviceItem *> members{first};
        for (int i = remaining.size() - 1; i >= 0; --i)
            if (remaining.at(i)->deviceType() == first->deviceType())
                members << remaining.takeAt(i);
        Group group;
        group.text = deviceTypeName(header.deviceType) + QLatin1Char(' ') + DockText::tr("hw ")
                     + QString::number(first->hardwareVersion().majorVersion()) + QLatin1Char(' ') + DockText::tr("fw ")
                     + versionToString(first->firmwareVersion());
        group.header = header;
        group.firmware = firmware;
        group.devices = guardedList(members);
        m_groups << group;
        summaryPending = true;
        emit groupAdded(m_groups.size() - 1);
    }
}

void FirmwareBatchRun::recordResult(int index, DeviceItem *device, bool success)
{
    Group &group = m_groups[index];
    group.state = success ? Group::LastSucceeded : Group::LastFailed;
    // A device outside the group, or already counted, changes no count.
    const int number = device ? device->deviceId() : -1;
    if (device && group.contains(number) && !group.updated.contains(number) && !group.failed.contains(number))
        (success ? group.updated : group.failed) << number;
    emit deviceResult(index, device, success);
}

void FirmwareBatchRun::markGroupStopped(int index)
{
    m_groups[index].state = Group::Stopped;
    emit groupStopped(index);
}

void FirmwareBatchRun::markCurrentEntryFailed()
{
    if (!isRunning())
        return;
    const pVORL image = currentImage();
    for (DeviceItem *device : currentDevices())
        for (int i = 0; i < m_groups.size(); ++i)
            if (m_groups.at(i).firmware == image && m_groups.at(i).contains(device->deviceId()))
                recordResult(i, device, false);
}

// ---------------------------------------------------------------- requests

void FirmwareBatchRun::defaultUpdate(const FirmwareMap &map, bool fastMode)
{
    if (map.isEmpty()) {
        showInformationMessage(DockText::tr("There is no selected firmwares."), DockText::tr("Firmware upload"));
        return;
    }
    if (!checkIdle())
        return;
    setSummary(QString());
    setControls([](Controls &c) { c.upload = false; });
    qDebug().noquote() << QStringLiteral("Default update of %1 firmwares").arg(map.size());
    clearGroups();
    const QList<Entry> &planned = plan(map);
    if (planned.isEmpty()) {
        if (hasMasterImages())
            QTimer::singleShot(m_delays.step, this, &FirmwareBatchRun::startMasterBatch);
        return;
    }
    for (const Entry &entry : planned)
        makeGroups(entry.liveDevices(), entry.firmware->fileHeader(), entry.firmware);
    m_fastMode = fastMode;
    QString names = QStringLiteral("Devices for update: ");
    for (const DeviceItem *device : planned.first().liveDevices())
        names += QStringLiteral("%1 %2 (%3) ")
                     .arg(addressText(device), device->itemTypeName())
                     .arg(device->serialNumber());
    qDebug().noquote() << names;
    QTimer::singleShot(m_delays.step, this, [this] {
        if (!isRunning())
            return;
        uploadManager->setAutoUpdate(false);
        nextFirmware(currentImage());
    });
}

void FirmwareBatchRun::internalUpdate(const QList<DeviceItem *> &devices, bool fastMode)
{
    if (!checkIdle())
        return;
    setSummary(QString());
    startInternalUpdate(devices, fastMode);
}

void FirmwareBatchRun::startInternalUpdate(const QList<DeviceItem *> &devices, bool fastMode)
{
    clearGroups();
    setControls([](Controls &c) { c.upload = false; });
    QList<DeviceItem *> ofType;
    for (DeviceItem *device : devices)
        if ((device->deviceType() & 0xFF) == m_masterFirmwareInfo.deviceType)
            ofType << device;
    makeGroups(ofType, m_currentFirmwareInfo, pVORL());
    m_fastMode = fastMode;
    updateNext(devices);
}

void FirmwareBatchRun::offlineUpdate(const pVORL &firmware)
{
    if (!checkIdle())
        return;
    setSummary(QString());
    qDebug() << "Offline updating init";
    clearGroups();
    offlineFirmware = firmware;
    QTimer::singleShot(m_delays.step, this, [this] { uploadManager->setAutoUpdate(true); });
}

void FirmwareBatchRun::nextFirmware(const pVORL &firmware)
{
    if (!firmware) {
        qCritical() << "Nullptr firmware in UpdateStatusDock::nextFirmware";
        return;
    }
    if (!isRunning()) {
        if (isAutoUpdateOn()) {
            clearGroups();
        } else {
            for (DeviceItem *device : availableDevices()) {
                if ((device->deviceType() & 0xFF) != firmware->deviceType()
                    || device->hardwareVersion().majorVersion() != firmware->hardwareVersion().majorVersion())
                    continue;
                clearGroups();
                m_queue << Entry{firmware, guardedList({device})};
                makeGroups({device}, firmware->fileHeader(), firmware);
            }
            // Past the last entry: no batch runs.
            m_current = m_queue.size();
        }
    }
    m_currentFirmwareInfo = firmware->fileHeader();
    upload(firmware);
}

void FirmwareBatchRun::startMasterBatch()
{
    prepareMasterUploads();
    uploadMasterFirmware();
}

void FirmwareBatchRun::uploadMasterFirmware()
{
    if (summarize(DockText::tr("Radio devices done; the master's firmware is uploaded next.")))
        masterStage = MasterNext;
    clearGroups();
    if (!hasMasterImages())
        return;
    const pVORL image = takeMasterImage();
    nextUpload = image;
    m_currentFirmwareInfo = image->fileHeader();
    if (needsBackup(image)) {
        backupThenUpload(image);
        return;
    }
    qDebug() << "uploadManager->upload(vorl);";
    upload(image);
}

// ---------------------------------------------------------------- the batch's order

void FirmwareBatchRun::nextGroup(int index)
{
    m_currentGroup = index;
    m_groups[index].state = Group::Current;
    emit groupCurrent(index);
    m_currentFirmwareInfo = m_groups.at(index).header;
    updateNext(m_groups.at(index).liveDevices());
}

void FirmwareBatchRun::updateNext(const QList<DeviceItem *> &devices)
{
    setControls([](Controls &c) { c.uploadGroup = false; });
    if (devices.isEmpty()) {
        updateDevices(devices, m_currentFirmwareInfo);
        return;
    }
    updating = true;
    if (updateDevices(devices, m_currentFirmwareInfo))
        return;
    // None of them can take the image (offline, another type): the group has
    // failed and the batch goes on as after it, instead of waiting for ever.
    if (m_currentGroup >= 0) {
        for (DeviceItem *device : devices)
            recordResult(m_currentGroup, device, false);
    } else {
        markCurrentEntryFailed();
    }
    updating = false;
    onUpdateFinished({});
}

void FirmwareBatchRun::onDeviceUpdateStarted(DeviceItem *device)
{
    setControls([](Controls &c) {
        c.upload = false;
        c.stopUpload = false;
        c.stopUpdate = true;
    });
    const pVORL image = currentImage();
    const int number = device ? device->deviceId() : -1;
    for (int i = 0; i < m_groups.size(); ++i) {
        if (!m_queue.isEmpty() && m_groups.at(i).firmware != image)
            continue;
        if (!m_groups.at(i).contains(number))
            continue;
        m_currentGroup = i;
        m_groups[i].state = Group::Current;
        m_updatingDevice = device;
        emit groupCurrent(i);
        emit currentDevice(i, device);
        return;
    }
    qWarning() << "No updateable device found";
    uploadIdle(true);
    m_updatingDevice = nullptr;
}

void FirmwareBatchRun::onDeviceUpdateProgress(unsigned percent)
{
    if (m_currentGroup >= 0 && m_updatingDevice)
        emit deviceProgress(m_currentGroup, m_updatingDevice, int(percent));
}

void FirmwareBatchRun::onDeviceUpdateFinished(DeviceItem *device)
{
    emit deviceEnded();
    if (m_currentGroup >= 0)
        recordResult(m_currentGroup, device, true);
    deviceUpdated(device); // updated: not for the stop's report
    updating = false;
}

void FirmwareBatchRun::onDeviceUpdateFailed(DeviceItem *device)
{
    emit deviceEnded();
    if (m_currentGroup < 0)
        return;
    // The queue goes on with the rest of the group; the batch moves on once,
    // when the group has finished.
    recordResult(m_currentGroup, device, false);
    updating = false;
    const bool busy = isUpdateBusy();
    setControls([busy](Controls &c) { c.stopUpdate = busy; });
}

void FirmwareBatchRun::onUpdateFinished(const QList<DeviceItem *> &updatedDevices)
{
    updating = false;
    if (m_currentGroup >= 0) {
        const Group &current = m_groups.at(m_currentGroup);
        if (current.liveDevices().size() == updatedDevices.size())
            emit groupTextRefreshed(m_currentGroup);
        for (int i = 0; i < m_groups.size(); ++i) {
            const Group &group = m_groups.at(i);
            if (i == m_currentGroup || group.state != Group::NotStarted)
                continue;
            const bool sameImage = current.firmware && group.firmware == current.firmware;
            const bool sameHeader =
                !current.firmware && current.header.deviceType != 0 && group.header == current.header;
            if (sameImage || sameHeader) {
                nextGroup(i);
                return;
            }
        }
    }
    continueBatch();
}

void FirmwareBatchRun::continueBatch()
{
    if (isRunning() && advance()) {
        nextFirmware(currentImage());
        return;
    }
    if (hasMasterImages()) {
        m_current = m_queue.size();
        uploadMasterFirmware();
        return;
    }
    finishBatch();
}

void FirmwareBatchRun::finishBatch()
{
    if (!m_queue.isEmpty())
        qDebug() << (stopRequested ? "Update stopped" : "Update complite");
    summarize(stopRequested ? DockText::tr("Update stopped.") : DockText::tr("Update finished."));
    m_current = m_queue.size();
    if (m_master)
        m_master->sendDeviceUpdateEnd();
    uploadIdle(true);
}

void FirmwareBatchRun::dropBatch()
{
    if (masterStage == MasterNext || masterStage == MasterUploading)
        setMasterStage(MasterNotUploaded);
    drop();
    nextUpload.reset();
    m_currentGroup = -1;
}

void FirmwareBatchRun::resumeBatch()
{
    if (!isRunning())
        return;
    const QList<DeviceItem *> devices = currentDevices();
    if (devices.isEmpty()) {
        // Its devices went while the image was uploaded: on as after a group.
        continueBatch();
        return;
    }
    updateNext(devices);
}

void FirmwareBatchRun::onDeviceRemoved(DeviceItem *device)
{
    if (!device)
        return;
    removeDevice(device);
    for (Group &group : m_groups) {
        for (int i = group.devices.size() - 1; i >= 0; --i)
            if (!group.devices.at(i) || group.devices.at(i) == device)
                group.devices.removeAt(i);
        if (!group.contains(device->deviceId())) {
            group.updated.removeAll(device->deviceId());
            group.failed.removeAll(device->deviceId());
        }
    }
    emit deviceLeft(device);
    if (m_updatingDevice == device)
        m_updatingDevice = nullptr;
}

void FirmwareBatchRun::stopUpload()
{
    stopRequested = true;
    summarize(DockText::tr("Update stopped."));
    // The stop ends the batch: its master images are not uploaded later.
    dropBatch();
    uploadManager->reset();
    recheckTimer.start(m_delays.recheck);
}

void FirmwareBatchRun::stopUpdate()
{
    emit deviceEnded();
    if (m_currentGroup >= 0)
        markGroupStopped(m_currentGroup);
    // Groups the batch had not reached say so too.
    if (isRunning())
        for (int i = 0; i < m_groups.size(); ++i)
            if (m_groups.at(i).state == Group::NotStarted)
                markGroupStopped(i);
    summarize(DockText::tr("Update stopped."));
    // The stop ends the batch: no group, image or master upload follows.
    dropBatch();
    updateManager->stop();
    uploadIdle(true);
    updating = false;
    const QList<DeviceItem *> deferred = takeDeferred();
    if (deferred.isEmpty())
        return;
    QStringList lines;
    for (const DeviceItem *device : deferred)
        lines << QStringLiteral("(%1)").arg(addressText(device));
    showWarningMessage(DockText::tr("Not updated NILVO(s):\n%1").arg(lines.join(QLatin1Char('\n'))),
                       DockText::tr("Updating stop"));
}

void FirmwareBatchRun::requestStop()
{
    stopRequested = true;
    stopUpdate();
}

void FirmwareBatchRun::attachToUpdate(int address)
{
    attachAddress = address;
    setControls([](Controls &c) { c.uploadGroup = false; });
    attachTimer.start(m_delays.attach);
}

void FirmwareBatchRun::attachNow()
{
    qDebug() << "UpdateStatusDock::attachToUpdate()";
    for (DeviceItem *device : availableDevices()) {
        if (device->deviceId() != attachAddress)
            continue;
        m_currentFirmwareInfo = m_masterFirmwareInfo;
        updateManager->setFirmwareSize(m_masterFirmwareInfo.firmwareSize);
        startInternalUpdate({device}, m_fastMode);
    }
    for (const Group &group : qAsConst(m_groups)) {
        for (DeviceItem *device : group.liveDevices()) {
            if (device->deviceId() != attachAddress || !updating)
                continue;
            if (isUpdateBusy())
                qWarning() << "run->isUpdateBusy()";
            updateManager->attach(device);
        }
    }
}

void FirmwareBatchRun::forget()
{
    if (m_currentGroup >= 0)
        markGroupStopped(m_currentGroup);
    summarize(DockText::tr("The batch ended: the master went away."));
    dropBatch();
    attachTimer.stop();
    nextImageTimer.stop();
    emit deviceEnded();
    updating = false;
    m_updatingDevice = nullptr;
    m_devicesToUpdate.clear();
    m_deferred.clear();
    updateManager->forget();
    setControls([](Controls &c) { c.stopUpdate = false; });
    // Its devices go with it.
    m_masterFirmwareInfo = HUBRO32BootSectionHeader_t();
    m_availableDevices.clear();
}

// ---------------------------------------------------------------- the master's stored image

void FirmwareBatchRun::setMasterHeader(const HUBRO32BootSectionHeader_t &header)
{
    m_masterFirmwareInfo = header;
    m_currentFirmwareInfo = header;
    emit masterHeaderChanged(header);
    if (header.buildTime == 0 || header.deviceType == 0 || header.deviceType == 1)
        return;
    updateManager->setFirmwareSize(header.firmwareSize);
    uploadIdle();
}

void FirmwareBatchRun::checkIfUpdateRequired()
{
    // An image about to go up (its backup being made) counts as uploading:
    // the master's header read here would take the image's place.
    if (isUpdateBusy() || updating || uploading || nextUpload) {
        if (isUpdateBusy())
            qDebug() << "Update manager is busy. Update check canceled";
        else if (updating)
            qDebug() << "Updating in progress. Update check canceled";
        else
            qDebug() << "Uploading in progress. Update check canceled";
        setControls([](Controls &c) { c.upload = false; });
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
    if (isAwaitingConfirmation())
        return;
    resumeBatch();
}

void FirmwareBatchRun::imageNotConfirmedEnd(const pVORL &image)
{
    const QString headline
        = DockText::tr("The master did not confirm the uploaded image %1: no device was updated with it.")
              .arg(firmwareImageText(image));
    markCurrentEntryFailed();
    QStringList lines;
    if (summaryPending) {
        summarize(headline);
        lines = m_summary.split(QLatin1Char('\n'));
        lines.removeFirst();
    }
    dropBatch();
    updating = false;
    setControls([](Controls &c) { c.stopUpdate = false; });
    uploadIdle();
    showWarningDetails(headline, lines.join(QLatin1Char('\n')), DockText::tr("Device update"));
}

// ---------------------------------------------------------------- the upload manager's reports

QString FirmwareBatchRun::uploadStatusText(FirmwareUploadTypes::uploadStatus_t status,
                                          const HUBRO32BootSectionHeader_t &header)
{
    switch (status) {
    case FirmwareUploadTypes::Erasing:
        return DockText::tr("Busy erasing flash memory");
    case FirmwareUploadTypes::CheckingErase:
        return DockText::tr("Busy checking flash memory");
    case FirmwareUploadTypes::Writing:
        return DockText::tr("Upload firmware %1 to device").arg(firmwareHeaderText(header));
    case FirmwareUploadTypes::Verifying:
        return DockText::tr("Checking uploaded firmware");
    case FirmwareUploadTypes::Finished:
        return DockText::tr("Upload finished");
    case FirmwareUploadTypes::Stopped:
        return DockText::tr("Upload stopped");
    }
    return QString();
}

void FirmwareBatchRun::handleUploadStarted(const pVORL &firmware)
{
    m_uploadingImage = firmware;
    nextUpload.reset();
    setControls([](Controls &c) {
        c.upload = false;
        c.stopUpload = true;
        c.stopUpdate = false;
    });
    uploading = true;
    stopRequested = false;
    if (masterStage == MasterNext)
        setMasterStage(MasterUploading);
    emit uploadStarted(firmware);
    qDebug().noquote() << QStringLiteral("Upload started. Firmware ") + firmwareImageText(firmware);
}

void FirmwareBatchRun::handleUploadProgress(unsigned progress)
{
    uploading = true;
    emit uploadProgress(progress);
}

void FirmwareBatchRun::handleUploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress)
{
    if (!(status == FirmwareUploadTypes::Stopped && !uploading))
        qDebug().noquote() << QStringLiteral("Upload status %1: %2")
                                  .arg(uploadStatusText(status, m_currentFirmwareInfo))
                                  .arg(progress);
    emit uploadStatus(status, progress);
    const auto stopped = [this] {
        uploadIdle(true);
        uploading = false;
        clearGroups();
    };
    const bool autoUpdate = isAutoUpdateOn();
    if (autoUpdate && status == FirmwareUploadTypes::Finished) {
        setControls([](Controls &c) { c.stopUpload = false; });
        qDebug() << "***?RESTART?***";
        return;
    }
    if (autoUpdate && status == FirmwareUploadTypes::Stopped) {
        QTimer::singleShot(1000, this, [this] { uploadManager->setAutoUpdate(false); });
        stopped();
        return;
    }
    switch (status) {
    case FirmwareUploadTypes::Erasing:
        setControls([](Controls &c) { c.stopUpload = true; });
        break;
    case FirmwareUploadTypes::Finished:
        setControls([](Controls &c) { c.stopUpload = false; });
        qDebug() << "***?RESTART?***";
        break;
    case FirmwareUploadTypes::Stopped:
        stopped();
        break;
    default:
        break;
    }
}

void FirmwareBatchRun::handleUploadError(FirmwareUploadManager::uploadError_t error)
{
    const QString text = uploadErrorText(error);
    const QString failure
        = DockText::tr("Upload failed: %1; the master may hold an incomplete image: upload again").arg(text);
    qCritical().noquote() << failure;
    emit uploadFailed(failure, false);
    markCurrentEntryFailed();
    // Idle first: going on starts the next upload, whose controls must stay.
    updating = false;
    uploading = false;
    uploadIdle();
    if (error == FirmwareUploadManager::VerifyError && hasNextEntry()) {
        const int answer = askWarning(
            DockText::tr("Warning! Uploaded firmware is corrupt, uploading stopped.\nDo you want to proceed?"),
            QString(), DockText::tr("Upload error"), QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes && advance()) {
            nextFirmware(currentImage());
            return;
        }
    }
    // The batch ends here: a later header read resumes nothing of it.
    summarize(DockText::tr("The batch ended: %1.").arg(text));
    dropBatch();
}

void FirmwareBatchRun::uploadCut(const QString &reason)
{
    if (!uploading)
        return;
    uploading = false;
    const QString text
        = DockText::tr("Upload failed: %1; the master may hold an incomplete image: reconnect and upload again")
              .arg(reason);
    qCritical().noquote() << text;
    emit uploadFailed(text, true);
    markCurrentEntryFailed();
    summarize(DockText::tr("The batch ended: the upload was cut."));
    dropBatch();
}

void FirmwareBatchRun::resetUpload()
{
    uploadCut(DockText::tr("the upload was interrupted"));
    uploadManager->reset();
    uploadIdle();
    uploading = false;
}

void FirmwareBatchRun::askRestart(const QString &heading, const QString &question, const QString &text)
{
    const int answer = askUser(text, question, heading, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        if (m_master)
            m_master->stopUploadTimer();
        emit restartAccepted(m_currentFirmwareInfo.deviceType);
    } else if (m_master) {
        m_master->readUploadedFirmwareHeaders();
    }
}

void FirmwareBatchRun::handleUploadFinished()
{
    emit uploadFinished();
    uploadIdle();
    uploading = false;
    if (isAutoUpdateOn()) {
        if (m_master)
            m_master->readUploadedFirmwareHeaders();
        return;
    }
    const int type = m_currentFirmwareInfo.deviceType;
    const bool radioModule = type == 0 || type == 40 || type == 43;
    const bool core = type == 1 || type == 41 || type == 44 || type == 141 || type == KernelType;
    if (!radioModule && !core) {
        if (!m_groups.isEmpty()) {
            setControls([](Controls &c) { c.stopUpdate = true; });
            stopRequested = false;
        }
        // The batch goes on once the master's header names this image.
        if (isRunning() && m_uploadingImage)
            awaitConfirmation(m_uploadingImage);
        if (m_master)
            m_master->readUploadedFirmwareHeaders();
        return;
    }
    if (hasMasterImages()) {
        nextImageTimer.start(m_delays.nextImage);
        return;
    }
    if (masterStage == MasterUploading)
        setMasterStage(MasterUploaded);
    QString heading;
    QString question;
    QString text = DockText::tr("Device needs to be restarted in order to install new firmware.");
    if (radioModule) {
        heading = severalMasterImages() ? DockText::tr("New core and radio firmwares uploaded")
                                        : DockText::tr("New radio firmware uploaded");
        question = severalMasterImages()
            ? DockText::tr("Restart now?")
            : DockText::tr("Restart now? Click \"No\" if you also want to upload new core firmware.");
    } else {
        const bool both = severalMasterImages() || type == KernelType;
        heading
            = both ? DockText::tr("New core and radio firmwares uploaded") : DockText::tr("New core firmware uploaded");
        question = both ? DockText::tr("Restart now?")
                        : DockText::tr("Restart now? Click \"No\" if you also want to upload new radio firmware.");
    }
    if (type == KernelType) {
        heading = DockText::tr("Basic kernel software uploaded");
        text = DockText::tr("Basic kernel software is ready to install.") + QString(44, QLatin1Char(' '));
        clearGroups();
        setControls([](Controls &c) { c.upload = false; });
        DeviceItem *flashItem = m_master ? m_master->uploadedFirmwareInfo() : nullptr;
        if (flashItem) {
            makeGroups({flashItem}, m_currentFirmwareInfo, pVORL());
            if (!m_groups.isEmpty()) {
                m_currentGroup = 0;
                m_groups[0].state = Group::Current;
                emit groupCurrent(0);
            }
            m_fastMode = false;
            updateManager->update({flashItem}, m_currentFirmwareInfo);
            updateManager->stop();
        }
    }
    askRestart(heading, question, text);
}

// ---------------------------------------------------------------- the parts

const QList<FirmwareBatchRun::Entry> &FirmwareBatchRun::plan(const FirmwareMap &map)
{
    m_queue.clear();
    m_current = 0;
    m_masterImages.clear();
    for (const FirmwareMap::Entry &entry : map.entries()) {
        if (!entry.first)
            continue;
        if (isMasterDeviceType(entry.first->deviceType())) {
            m_masterImages << entry.first;
            continue;
        }
        lowBatteryYesToAll = false;
        lowBatteryNoToAll = false;
        const QList<DeviceItem *> kept = keepDespiteLowBattery(entry.second);
        const int dropped = entry.second.size() - kept.size();
        if (dropped > 0)
            qDebug().noquote() << QString::number(dropped) + QStringLiteral(" devices will be skipped");
        if (!kept.isEmpty())
            m_queue << Entry{entry.first, guardedList(kept)};
    }
    m_severalMasterImages = m_masterImages.size() > 1;
    m_current = 0;
    return m_queue;
}

QList<DeviceItem *> FirmwareBatchRun::keepDespiteLowBattery(const QList<DeviceItem *> &devices)
{
    if (lowBatteryYesToAll)
        return devices;
    QList<DeviceItem *> kept;
    for (DeviceItem *device : devices) {
        if (device->data(BatteryGoodRole).toBool() || (device->deviceType() & 0xFF) == KernelType) {
            kept << device;
            continue;
        }
        if (lowBatteryNoToAll)
            continue;
        if (lowBatteryYesToAll) {
            kept << device;
            continue;
        }
        const int answer = askWarning(
            DockText::tr("Warning! Low battery of the device with the address %1\nThis can impact on the "
               "update process. In some cases it can be impossible to update device with low "
               "battery. Do you want to proceed?")
                .arg(addressText(device)),
            QString(), DockText::tr("Battery is low"),
            QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll);
        switch (answer) {
        case QMessageBox::Yes:
            kept << device;
            break;
        case QMessageBox::YesToAll:
            kept << device;
            lowBatteryYesToAll = true;
            break;
        case QMessageBox::NoToAll:
            lowBatteryNoToAll = true;
            lowBatteryYesToAll = false;
            break;
        default:
            break;
        }
    }
    return kept;
}

pVORL FirmwareBatchRun::currentImage() const
{
    return isRunning() ? m_queue.at(m_current).firmware : pVORL();
}

QList<DeviceItem *> FirmwareBatchRun::currentDevices() const
{
    return isRunning() ? m_queue.at(m_current).liveDevices() : QList<DeviceItem *>();
}

bool FirmwareBatchRun::advance()
{
    for (int next = m_current + 1; next < m_queue.size(); ++next) {
        const Entry &entry = m_queue.at(next);
        if (entry.firmware && !entry.liveDevices().isEmpty()) {
            m_current = next;
            return true;
        }
    }
    m_current = m_queue.size();
    return false;
}

void FirmwareBatchRun::drop()
{
    cancelConfirmation();
    nextImageTimer.stop();
    m_masterImages.clear();
    m_current = m_queue.size();
}

void FirmwareBatchRun::prepareMasterUploads()
{
    const int masterType = m_master ? m_master->deviceType() & 0xFF : -1;
    const bool waitsForReady =
        m_master
        && ((masterType == 0 && m_master->hardwareVersion().majorVersion() < 7)
            || packedVersion(m_master->firmwareVersion()) == 0);
    if (waitsForReady)
        uploadManager->setWaitForReady(true);
    else
        uploadManager->setAutoUpdate(false);
}

bool FirmwareBatchRun::needsBackup(const pVORL &image) const
{
    if (!image)
        return false;
    const int type = image->deviceType();
    if (type == KernelType)
        return true;
    const int masterType = m_master ? (m_master->deviceType() & 0xFF) : 0;
    if (masterType == 0 || masterType == 1)
        return type == 1;
    return type == 41 || type == 44;
}

void FirmwareBatchRun::backupThenUpload(const pVORL &firmware)
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (location.isEmpty() || !QDir().mkpath(location)) {
        showCriticalMessage(DockText::tr("Written location not found"), DockText::tr("Save configuration"));
        upload(firmware);
        return;
    }
    QList<int> numbers;
    for (const DeviceItem *device : availableDevices())
        numbers << device->deviceId();
    qDebug().noquote() << QString::number(numbers.size()) + QStringLiteral(" devices will be saved in .conf");

    // A backup of an earlier update must not stand in for this one.
    const QString path = QDir::toNativeSeparators(location + QStringLiteral("/backup.conf"));
    QFile::remove(path);
    appSettings.remove(QLatin1String(SettingsKey::HasPassword));
    appSettings.remove(QLatin1String(SettingsKey::BackupPath));
    appSettings.remove(QLatin1String(SettingsKey::Serial));
    appSettings.sync();

    auto done = std::make_shared<bool>(false);
    const QPointer<HubroItem> master = m_master;
    const bool started = saveMasterConfiguration(
        m_master, numbers, [this] { return availableDevices(); }, path, this,
        [this, done, firmware, path, master](const ConfigurationSaveResult &result) {
            *done = true;
            emit backupEnded();
            if (result.outcome != ConfigurationSaveResult::Saved || !master) {
                onBackupFailed(firmware);
                return;
            }
            appSettings.setValue(QLatin1String(SettingsKey::HasPassword), master->isPasswordEnabled());
            appSettings.setValue(QLatin1String(SettingsKey::BackupPath), path);
            appSettings.setValue(QLatin1String(SettingsKey::Serial), master->serialNumber());
            appSettings.sync();
            qDebug().noquote() << (master->isPasswordEnabled() ? QStringLiteral("Password protected configuration")
                                                               : QStringLiteral("Configuration"))
                               << "backup to"
                               << appSettings.value(QLatin1String(SettingsKey::BackupPath), QStringLiteral("def"))
                                      .toString();
            qDebug() << "uploadManager->upload(vorl);";
            upload(firmware);
        });
    if (started)
        emit backupStarted();
    else if (!*done)
        onBackupFailed(firmware);
}

void FirmwareBatchRun::onBackupFailed(const pVORL &firmware)
{
    emit backupEnded();
    const int answer
        = askUser(DockText::tr("Configuration backup failed."), DockText::tr("Upload the firmware without a backup?"),
                  DockText::tr("Save configuration"), QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        qDebug() << "uploadManager->upload(vorl);";
        upload(firmware);
        return;
    }
    // No upload without the backup: the batch ends.
    dropBatch();
    uploadIdle();
}

void FirmwareBatchRun::upload(const pVORL &firmware)
{
    uploadManager->setMaxLineLength(FirmwareUploadManager::maxLineLengthFor(m_connectionKind));
    uploadManager->upload(firmware);
}

bool FirmwareBatchRun::isAutoUpdateOn() const
{
    return uploadManager->isAutoUpdateOn();
}

bool FirmwareBatchRun::isUpdateBusy() const
{
    return updateManager->isBusy();
}

bool FirmwareBatchRun::updateDevices(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header)
{
    if (m_master) {
        if (m_fastMode)
            m_master->sendDeviceUpdateStart(true);
        else
            m_master->sendDeviceUpdateEnd();
    }
    m_devicesToUpdate = guardedList(devices);
    if (devices.isEmpty())
        return true;
    m_deferred.clear();
    for (DeviceItem *device : devices) {
        const int type = device->deviceType() & 0xFF;
        if ((type == MeterType || waterMeterDeviceTypes.contains(type)) && device->data(SixtyMinuteRole).toInt() == 0
            && !m_deferred.contains(device))
            m_deferred << device;
    }
    updateManager->update(devices, header);
    return updateManager->isBusy();
}

QList<DeviceItem *> FirmwareBatchRun::takeDeferred()
{
    const QList<DeviceItem *> deferred = liveDevicesOf(m_deferred);
    m_deferred.clear();
    return deferred;
}

void FirmwareBatchRun::deviceUpdated(DeviceItem *device)
{
    m_deferred.removeAll(device);
}

void FirmwareBatchRun::removeDevice(DeviceItem *device)
{
    if (!device)
        return;
    for (Entry &entry : m_queue)
        for (int i = entry.devices.size() - 1; i >= 0; --i)
            if (!entry.devices.at(i) || entry.devices.at(i) == device)
                entry.devices.removeAt(i);
    m_devicesToUpdate.removeAll(device);
    m_deferred.removeAll(device);
}

void FirmwareBatchRun::awaitConfirmation(const pVORL &image)
{
    m_awaiting = image;
    m_confirmTimer.start(m_delays.confirm);
}

void FirmwareBatchRun::cancelConfirmation()
{
    m_awaiting.reset();
    m_confirmTimer.stop();
}

void FirmwareBatchRun::headersRead(const HUBRO32BootSectionHeader_t &stored)
{
    if (!m_awaiting)
        return;
    const pVORL image = m_awaiting;
    cancelConfirmation();
    const HUBRO32BootSectionHeader_t sent = image->fileHeader();
    if (stored.deviceType == sent.deviceType && stored.hardwareVersion == sent.hardwareVersion
        && stored.firmwareVersion == sent.firmwareVersion && stored.buildTime == sent.buildTime) {
        emit imageConfirmed(stored);
        return;
    }
    qCritical().noquote() << QStringLiteral("The master holds %1 instead of the uploaded image")
                                 .arg(firmwareHeaderText(stored));
    emit imageNotConfirmed(image);
}
