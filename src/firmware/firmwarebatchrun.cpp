#include "firmwarebatchrun.h"

#include "appglobals.h"
#include "deviceguards.h"
#include "deviceitem.h"
#include "firmwarebatchtext.h"
#include "firmwarematching.h"
#include "firmwareuploadmanager.h"
#include "hubroitem.h"
#include "notices.h"
#include "updatemanager.h"
#include "versiontext.h"

#include <QDebug>

// The batch run's queue: the requests, the device images in order, each
// group's update and what ends the batch.

namespace {

constexpr int MeterType = 13;
constexpr int SixtyMinuteRole = DeviceRole::ClassFlag;
constexpr int BatteryGoodRole = DeviceRole::MainPowerGood;

QString addressText(const DeviceItem *device)
{
    return device->data(DeviceRole::AddressText).toString();
}

} // namespace

QList<DeviceItem *> FirmwareBatchRun::Entry::liveDevices() const
{
    return stillThere(devices);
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
    connect(uploadManager, &FirmwareUploadManager::uploadCut, this, [this] {
        if (uploading)
            linkGone();
    });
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
    if (m_master != master)
        ++m_connectionEpoch;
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

// ---------------------------------------------------------------- questions

FirmwareBatchRun::Asked FirmwareBatchRun::askedNow() const
{
    return {m_batchEpoch, m_connectionEpoch, m_master, !m_master.isNull()};
}

QString FirmwareBatchRun::notDoneReason(const Asked &asked) const
{
    if (asked.connection != m_connectionEpoch
        || (asked.withMaster && (!asked.master || asked.master != m_master || !uploadManager->hasLink())))
        return masterGoneText();
    if (asked.batch != m_batchEpoch)
        return DockText::tr("The update the question was about has ended.");
    return QString();
}

void FirmwareBatchRun::askAbout(const UiSeams::MessageBoxRequest &question, QMessageBox::StandardButtons acting,
                                const QString &notDone, std::function<void(int answer)> answered)
{
    const Asked asked = askedNow();
    Notices::Question::ask(this, question, [this, asked, acting, notDone, answered](int answer) {
        const QString reason = notDoneReason(asked);
        if (reason.isEmpty())
            answered(answer);
        else if (acting.testFlag(QMessageBox::StandardButton(answer)))
            tellNotDone(notDone, reason);
    });
}

QString FirmwareBatchRun::masterGoneText()
{
    return DockText::tr("The master is no longer connected.");
}

void FirmwareBatchRun::tellNotDone(const QString &what, const QString &reason)
{
    qWarning().noquote() << what + QLatin1Char(' ') + reason;
    Notices::tell(QMessageBox::Warning, what, DockText::tr("Firmware update"), reason);
}

// ---------------------------------------------------------------- requests

void FirmwareBatchRun::defaultUpdate(const FirmwareMap &map, bool fastMode)
{
    if (map.isEmpty()) {
        Notices::tell(QMessageBox::Information, DockText::tr("There is no selected firmwares."),
                      DockText::tr("Firmware upload"));
        return;
    }
    if (!checkIdle())
        return;
    setSummary(QString());
    setControls([](Controls &c) { c.upload = false; });
    qDebug().noquote() << QStringLiteral("Default update of %1 firmwares").arg(map.size());
    clearGroups();
    plan(map, [this, fastMode] { startPlanned(fastMode); });
}

void FirmwareBatchRun::startPlanned(bool fastMode)
{
    const QList<Entry> &planned = m_queue;
    if (planned.isEmpty()) {
        if (!hasMasterImages()) {
            // Every device left out: nothing runs.
            uploadIdle();
            return;
        }
        const Asked asked = askedNow();
        QTimer::singleShot(m_delays.step, this, [this, asked] {
            if (notDoneReason(asked).isEmpty())
                startMasterBatch();
        });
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
    ++m_batchEpoch;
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
    ++m_batchEpoch;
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
                m_queue << Entry{firmware, guarded({device})};
                makeGroups({device}, firmware->fileHeader(), firmware);
            }
            // Past the last entry: no batch runs.
            m_current = m_queue.size();
        }
    }
    m_currentFirmwareInfo = firmware->fileHeader();
    upload(firmware);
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
    Notices::tell(QMessageBox::Warning, DockText::tr("Not updated NILVO(s):\n%1").arg(lines.join(QLatin1Char('\n'))),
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
    // A question still open about this connection no longer acts.
    ++m_connectionEpoch;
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
    Notices::tell(QMessageBox::Warning, headline, DockText::tr("Device update"), lines.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------- the parts

void FirmwareBatchRun::plan(const FirmwareMap &map, std::function<void()> planned)
{
    ++m_batchEpoch;
    m_queue.clear();
    m_current = 0;
    m_masterImages.clear();
    Planning planning;
    for (const FirmwareMap::Entry &entry : map.entries()) {
        if (!entry.first)
            continue;
        if (isMasterDeviceType(entry.first->deviceType()))
            m_masterImages << entry.first;
        else
            planning.given << Entry{entry.first, guarded(entry.second)};
    }
    m_severalMasterImages = m_masterImages.size() > 1;
    planning.planned = std::move(planned);
    m_planning = std::move(planning);
    planNext();
}

void FirmwareBatchRun::planNext()
{
    Planning &p = *m_planning;
    while (p.entry < p.given.size()) {
        const Entry &entry = p.given.at(p.entry);
        if (p.device == 0) {
            // The answers "to all" hold for one image.
            lowBatteryYesToAll = false;
            lowBatteryNoToAll = false;
            p.keptDevices.clear();
        }
        while (p.device < entry.devices.size()) {
            DeviceItem *device = entry.devices.at(p.device);
            if (!device) { // gone meanwhile
                ++p.device;
                continue;
            }
            if (lowBatteryYesToAll || device->data(BatteryGoodRole).toBool()
                || (device->deviceType() & 0xFF) == KernelType) {
                p.keptDevices << device;
            } else if (!lowBatteryNoToAll) {
                askLowBattery(device);
                return;
            }
            ++p.device;
        }
        const int dropped = entry.devices.size() - p.keptDevices.size();
        if (dropped > 0)
            qDebug().noquote() << QString::number(dropped) + QStringLiteral(" devices will be skipped");
        if (!p.keptDevices.isEmpty())
            p.kept << Entry{entry.firmware, p.keptDevices};
        ++p.entry;
        p.device = 0;
    }
    m_queue = p.kept;
    m_current = 0;
    const std::function<void()> planned = std::move(p.planned);
    m_planning.reset();
    if (planned)
        planned();
}

void FirmwareBatchRun::askLowBattery(DeviceItem *device)
{
    const QPointer<DeviceItem> guard(device);
    const QMessageBox::StandardButtons buttons
        = QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll;
    const UiSeams::MessageBoxRequest question = Notices::question(
        UiSeams::MessageBoxRequest::WarningQuestion,
        DockText::tr("Warning! Low battery of the device with the address %1\nThis can impact on the "
                     "update process. In some cases it can be impossible to update device with low "
                     "battery. Do you want to proceed?")
            .arg(addressText(device)),
        QString(), DockText::tr("Battery is low"), buttons, QMessageBox::No, QMessageBox::No);
    // Whatever the answer, the batch would have gone on.
    askAbout(question, buttons, DockText::tr("The firmware update was not started."), [this, guard](int answer) {
        // The plan ends only with its batch (a new epoch).
        Planning &p = *m_planning;
        switch (guard ? answer : int(QMessageBox::No)) { // a device gone meanwhile is left out
        case QMessageBox::YesToAll:
            lowBatteryYesToAll = true;
            p.keptDevices << guard.data();
            break;
        case QMessageBox::Yes:
            p.keptDevices << guard.data();
            break;
        case QMessageBox::NoToAll:
            lowBatteryNoToAll = true;
            lowBatteryYesToAll = false;
            break;
        default:
            break;
        }
        ++p.device;
        planNext();
    });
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
    // A question still open about this batch no longer acts.
    ++m_batchEpoch;
    m_planning.reset();
    cancelConfirmation();
    nextImageTimer.stop();
    m_masterImages.clear();
    m_current = m_queue.size();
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
    m_devicesToUpdate = guarded(devices);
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
    const QList<DeviceItem *> deferred = stillThere(m_deferred);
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
