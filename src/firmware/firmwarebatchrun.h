#pragma once

#include "bootsectionheader.h"
#include "connectiontypes.h"
#include "firmwaremap.h"
#include "firmwaretypes.h"
#include "firmwareuploadmanager.h"
#include "vorl.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class DeviceItem;
class HubroItem;
class UpdateManager;

// The devices of the list still there.
QList<DeviceItem *> liveDevicesOf(const QList<QPointer<DeviceItem>> &list);

// A batch of firmware images for the radio devices and the master, without a
// window: the queue of device images with the devices each goes to, the
// master's own images that follow them, the 60-minute meters an update
// defers, and the master's confirmation of an image uploaded for devices. It
// drives the two process-wide managers and asks its questions through the
// message-box hook; the firmware dock shows what it says.
class FirmwareBatchRun : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        pVORL firmware;
        QList<QPointer<DeviceItem>> devices;
        QList<DeviceItem *> liveDevices() const;
    };

    explicit FirmwareBatchRun(QObject *parent = nullptr);

    void setMaster(HubroItem *master);
    // The link kind of the connection: sets the upload manager's line limit before each upload.
    void setConnectionKind(ConnectionType kind) { m_connectionKind = kind; }
    // How long the master's header of an image uploaded for devices is awaited.
    void setConfirmTimeout(int ms) { m_confirmTimeout = ms; }

    // A new batch from the batch window's choice: the master's images apart,
    // the devices with a low battery kept or left out as the user answers
    // (asked per device, again for each image). Returns the device entries.
    const QList<Entry> &plan(const FirmwareMap &map);
    // An entry of one image and its devices, appended (an upload outside a batch).
    void addEntry(const pVORL &firmware, const QList<DeviceItem *> &devices);
    const QList<Entry> &entries() const { return m_queue; }
    // The device entries forgotten; the master's images stay.
    void clearEntries();

    bool isRunning() const { return m_current >= 0 && m_current < m_queue.size(); }
    // An entry follows the current one.
    bool hasNextEntry() const { return isRunning() && m_current + 1 < m_queue.size(); }
    // The image of the current entry; null when no batch runs.
    pVORL currentImage() const;
    QList<DeviceItem *> currentDevices() const;
    // Moves to the next entry with devices and an image; false past the last.
    bool advance();
    // The batch ends without a word: no further image, group or master upload.
    void drop();
    // Past the last entry: no batch runs, the master's images stay.
    void endEntries() { m_current = m_queue.size(); }
    void startAtFirst() { m_current = 0; }

    bool hasMasterImages() const { return !m_masterImages.isEmpty(); }
    pVORL nextMasterImage() const { return m_masterImages.value(0); }
    pVORL takeMasterImage() { return m_masterImages.isEmpty() ? pVORL() : m_masterImages.takeFirst(); }
    // More than one image of the master was planned (radio and core).
    bool severalMasterImages() const { return m_severalMasterImages; }

    // Before the master's own images: masters that announce their readiness
    // for the lines are waited for; others have their automatic update
    // switched off.
    void prepareMasterUploads();
    // The master's configuration is saved before this image goes up (the
    // kernel, or a core image of this master).
    bool needsBackup(const pVORL &image) const;

    // Saves the master's configuration with the devices `devices` gives (the
    // backup a restored master is loaded from), then uploads the image. When
    // the save fails the user is asked whether to upload without it.
    void backupThenUpload(const pVORL &firmware, const std::function<QList<DeviceItem *>()> &devices);

    // Uploads an image into the master, with the line limit of the link.
    void upload(const pVORL &firmware);
    // The upload forgotten, whatever it was doing (uploadStatus Stopped).
    void resetUpload();
    // The master's automatic update switch: sent, and as last reported.
    void setAutoUpdate(bool on);
    bool isAutoUpdateOn() const;

    // The update queue: busy while devices wait or are updated; stopped
    // (the master told), or forgotten quietly with the connection.
    bool isUpdateBusy() const;
    void stopUpdates();
    void forgetUpdates();
    // The 100 % mark of a device's progress.
    void setFirmwareSize(quint32 size);
    // Joins the update of a device the master already runs.
    void attachUpdate(DeviceItem *device);
    // The queue started on the devices and stopped at once, as after an
    // uploaded kernel image: the master installs it when it restarts.
    void startAndStop(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header);

    // Updates the devices from the image stored in the master: tells the
    // master the mode (fast or not), then hands the devices to the update
    // queue. False when none of them can take the image (offline, another
    // type): nothing runs then.
    void setFastMode(bool fast) { m_fastMode = fast; }
    bool fastMode() const { return m_fastMode; }
    bool updateDevices(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header);
    // The meters on the 60-minute interval of the last update not yet
    // updated; they are forgotten.
    QList<DeviceItem *> takeDeferred();
    void deviceUpdated(DeviceItem *device);
    // A device that went away leaves every list.
    void removeDevice(DeviceItem *device);
    // The connection goes with its devices: the update's lists are dropped.
    void forgetDevices();

    // The batch goes on once the master's stored header names `image`.
    void awaitConfirmation(const pVORL &image);
    bool isAwaitingConfirmation() const { return bool(m_awaiting); }
    // Gives up the wait quietly.
    void cancelConfirmation();
    // The master read its stored headers: the awaited image is confirmed or not.
    void headersRead(const HUBRO32BootSectionHeader_t &stored);

signals:
    // What the upload and update managers report, for the window that shows it.
    void uploadStarted(const pVORL &firmware);
    void uploadProgress(unsigned progress);
    void uploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress);
    void uploadFinished();
    void uploadError(FirmwareUploadManager::uploadError_t error);
    void autoUpdateSwitchOn();
    void updateFinished(const QList<DeviceItem *> &updatedDevices, const QList<DeviceItem *> &failedDevices);
    void deviceUpdateStarted(DeviceItem *device);
    void deviceUpdateProgress(unsigned percent);
    void deviceUpdateFinished(DeviceItem *device);
    void deviceUpdateFailed(DeviceItem *device);
    void deviceRemoved(DeviceItem *device);

    // The backup's save runs (a wait to show) and has ended.
    void backupStarted();
    void backupEnded();
    // No upload without the backup: the batch ends.
    void backupDeclined();
    void imageConfirmed(const HUBRO32BootSectionHeader_t &stored);
    // The master did not confirm the image (another header, or no answer in time).
    void imageNotConfirmed(const pVORL &image);

private:
    void onBackupFailed(const pVORL &firmware);
    QList<DeviceItem *> keepDespiteLowBattery(const QList<DeviceItem *> &devices);

    FirmwareUploadManager *uploadManager = nullptr;
    UpdateManager *updateManager = nullptr;
    QPointer<HubroItem> m_master;
    ConnectionType m_connectionKind = Serial;
    QList<Entry> m_queue;
    int m_current = 0; // past the last entry when no batch runs
    QList<pVORL> m_masterImages;
    bool m_severalMasterImages = false;
    bool lowBatteryYesToAll = false;
    bool lowBatteryNoToAll = false;
    bool m_fastMode = true;
    QList<QPointer<DeviceItem>> m_devicesToUpdate;
    QList<QPointer<DeviceItem>> m_deferred;
    pVORL m_awaiting; // uploaded for a batch, not yet confirmed by the master
    QTimer m_confirmTimer;
    int m_confirmTimeout = 15000;
};
