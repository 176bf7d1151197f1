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

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <memory>

namespace {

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
    return device->data(Qt::UserRole + 3).toString();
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

FirmwareBatchRun::FirmwareBatchRun(QObject *parent)
    : QObject(parent), uploadManager(FirmwareUploadManager::instance()), updateManager(UpdateManager::instance())
{
    connect(uploadManager, &FirmwareUploadManager::uploadStarted, this, &FirmwareBatchRun::uploadStarted);
    connect(uploadManager, &FirmwareUploadManager::uploadProgress, this, &FirmwareBatchRun::uploadProgress);
    connect(uploadManager, &FirmwareUploadManager::uploadStatus, this, &FirmwareBatchRun::uploadStatus);
    connect(uploadManager, &FirmwareUploadManager::uploadFinished, this, &FirmwareBatchRun::uploadFinished);
    connect(uploadManager, &FirmwareUploadManager::uploadError, this, &FirmwareBatchRun::uploadError);
    connect(uploadManager, &FirmwareUploadManager::autoUpdateSwitchOn, this, &FirmwareBatchRun::autoUpdateSwitchOn);
    connect(updateManager, &UpdateManager::updateFinished, this, &FirmwareBatchRun::updateFinished);
    connect(updateManager, &UpdateManager::deviceUpdateStarted, this, &FirmwareBatchRun::deviceUpdateStarted);
    connect(updateManager, &UpdateManager::deviceUpdateProgress, this, &FirmwareBatchRun::deviceUpdateProgress);
    connect(updateManager, &UpdateManager::deviceUpdateFinished, this, &FirmwareBatchRun::deviceUpdateFinished);
    connect(updateManager, &UpdateManager::deviceUpdateFailed, this, &FirmwareBatchRun::deviceUpdateFailed);
    connect(updateManager, &UpdateManager::deviceRemoved, this, &FirmwareBatchRun::deviceRemoved);
    m_confirmTimer.setSingleShot(true);
    connect(&m_confirmTimer, &QTimer::timeout, this, [this] {
        const pVORL image = m_awaiting;
        m_awaiting.reset();
        if (image)
            emit imageNotConfirmed(image);
    });
}

void FirmwareBatchRun::setMaster(HubroItem *master)
{
    m_master = master;
}

const QList<FirmwareBatchRun::Entry> &FirmwareBatchRun::plan(const FirmwareMap &map)
{
    clearEntries();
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

void FirmwareBatchRun::addEntry(const pVORL &firmware, const QList<DeviceItem *> &devices)
{
    m_queue << Entry{firmware, guardedList(devices)};
}

void FirmwareBatchRun::clearEntries()
{
    m_queue.clear();
    m_current = 0;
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
            QCoreApplication::translate("UpdateStatusDock",
                                      "Warning! Low battery of the device with the address %1\nThis can impact on the "
                                      "update process. In some cases it can be impossible to update device with low "
                                      "battery. Do you want to proceed?")
                .arg(addressText(device)),
            QString(), QCoreApplication::translate("UpdateStatusDock", "Battery is low"),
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

void FirmwareBatchRun::backupThenUpload(const pVORL &firmware, const std::function<QList<DeviceItem *>()> &devices)
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (location.isEmpty() || !QDir().mkpath(location)) {
        showCriticalMessage(QCoreApplication::translate("UpdateStatusDock", "Written location not found"),
                            QCoreApplication::translate("UpdateStatusDock", "Save configuration"));
        upload(firmware);
        return;
    }
    QList<int> numbers;
    for (const DeviceItem *device : devices())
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
        m_master, numbers, devices, path, this, [this, done, firmware, path, master](const ConfigurationSaveResult &result) {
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
    const int answer = askUser(QCoreApplication::translate("UpdateStatusDock", "Configuration backup failed."),
                               QCoreApplication::translate("UpdateStatusDock", "Upload the firmware without a backup?"),
                               QCoreApplication::translate("UpdateStatusDock", "Save configuration"),
                               QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        qDebug() << "uploadManager->upload(vorl);";
        upload(firmware);
        return;
    }
    emit backupDeclined();
}

void FirmwareBatchRun::upload(const pVORL &firmware)
{
    uploadManager->setMaxLineLength(FirmwareUploadManager::maxLineLengthFor(m_connectionKind));
    uploadManager->upload(firmware);
}

void FirmwareBatchRun::resetUpload()
{
    uploadManager->reset();
}

void FirmwareBatchRun::setAutoUpdate(bool on)
{
    uploadManager->setAutoUpdate(on);
}

bool FirmwareBatchRun::isAutoUpdateOn() const
{
    return uploadManager->isAutoUpdateOn();
}

bool FirmwareBatchRun::isUpdateBusy() const
{
    return updateManager->isBusy();
}

void FirmwareBatchRun::stopUpdates()
{
    updateManager->stop();
}

void FirmwareBatchRun::forgetUpdates()
{
    updateManager->forget();
}

void FirmwareBatchRun::setFirmwareSize(quint32 size)
{
    updateManager->setFirmwareSize(size);
}

void FirmwareBatchRun::attachUpdate(DeviceItem *device)
{
    updateManager->attach(device);
}

void FirmwareBatchRun::startAndStop(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header)
{
    updateManager->update(devices, header);
    updateManager->stop();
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

void FirmwareBatchRun::forgetDevices()
{
    m_devicesToUpdate.clear();
    m_deferred.clear();
}

void FirmwareBatchRun::awaitConfirmation(const pVORL &image)
{
    m_awaiting = image;
    m_confirmTimer.start(m_confirmTimeout);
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
