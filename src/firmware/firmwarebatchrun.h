#pragma once

#include "bootsectionheader.h"
#include "connectiontypes.h"
#include "deviceguards.h"
#include "firmwaremap.h"
#include "firmwaretypes.h"
#include "firmwareuploadmanager.h"
#include "uiseams.h"
#include "vorl.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class DeviceItem;
class HubroItem;
class UpdateManager;

// A firmware batch without a window: the radio-device images, each uploaded
// into the master and then applied to its groups of devices, and the master's
// own images after them; an update from the image stored in the master, the
// offline update and joining an update the master runs. It drives the two
// process-wide managers and tells what a window shows: the groups and their
// devices' progress, the controls that fit what runs, and the summary of the
// batch. It tells by notices and asks without waiting (Notices): an answer
// acts only while the master, its link and the batch it was asked about are
// still there, and otherwise says once what was not done.
class FirmwareBatchRun : public QObject
{
    Q_OBJECT
public:
    // Its chained waits, in milliseconds; tests shorten them.
    struct Delays
    {
        int step = 10;         // between the steps of a batch start
        int nextImage = 1000;  // before the next master image
        int recheck = 5000;    // re-read of the stored headers after a stopped upload
        int attach = 7000;     // before joining a running update
        int confirm = 15000;   // for the master's header of an image uploaded for devices
    };

    struct Entry
    {
        pVORL firmware;
        QList<QPointer<DeviceItem>> devices;
        QList<DeviceItem *> liveDevices() const;
    };

    // Devices of one type that take the same image, one after the other.
    struct Group
    {
        enum State { NotStarted = 0, Current = 1, LastFailed = 2, Stopped = 3, LastSucceeded = 4 };
        QString text; // "<type> hw <major> fw <version>" of the first device
        HUBRO32BootSectionHeader_t header;
        pVORL firmware; // none for the image stored in the master
        QList<QPointer<DeviceItem>> devices;
        int state = NotStarted;
        QList<int> updated; // device numbers
        QList<int> failed;
        QList<DeviceItem *> liveDevices() const { return stillThere(devices); }
        bool contains(int deviceNumber) const;
    };

    // Which controls of the window fit what runs.
    struct Controls
    {
        bool uploadGroup = true; // the upload half as a whole
        bool upload = false;     // a new upload or update may be chosen
        bool stopUpload = false;
        bool stopUpdate = false;
    };

    // The master's images after the groups: the summary's headline follows them.
    enum MasterStage { NoMasterStage, MasterNext, MasterUploading, MasterUploaded, MasterNotUploaded };

    explicit FirmwareBatchRun(QObject *parent = nullptr);

    void setDelays(const Delays &delays);
    void setMaster(HubroItem *master);
    HubroItem *master() const;
    // The link kind of the connection: sets the upload manager's line limit before each upload.
    void setConnectionKind(ConnectionType kind) { m_connectionKind = kind; }
    // How long the master's header of an image uploaded for devices is awaited.
    void setConfirmTimeout(int ms) { m_delays.confirm = ms; }
    // The radio devices of the connection, offered for updates.
    void setAvailableDevices(const QList<DeviceItem *> &devices);
    QList<DeviceItem *> availableDevices() const { return stillThere(m_availableDevices); }

    // ------------------------------------------------------------ requests
    // A batch of images and their targets (the master item for its own
    // sections): the radio devices' images first, the master's last.
    void defaultUpdate(const FirmwareMap &map, bool fastMode);
    // The devices updated from the image stored in the master.
    void internalUpdate(const QList<DeviceItem *> &devices, bool fastMode);
    // The image handed to the master for its update without this program.
    void offlineUpdate(const pVORL &firmware);
    // Uploads an image for radio devices into the master; outside a batch
    // its group is made of the available devices it fits.
    void nextFirmware(const pVORL &firmware);
    // Joins the update of device `address` the master runs, a while later.
    void attachToUpdate(int address);
    // The user's stop of the upload, and of the update (both end the batch);
    // an update stopped for another cause (the master's time-out).
    void stopUpload();
    void requestStop();
    void stopUpdate();
    // The master read its stored headers (the image stored in it).
    void checkIfUpdateRequired();
    // The upload that runs, if any, was cut (the link lost, the master
    // gone): the batch ends.
    void uploadCut(const QString &reason);
    // The upload forgotten and the upload half idle.
    void resetUpload();
    // The connection goes with its devices: the current group is marked
    // stopped, the batch dropped and the update queue forgotten quietly.
    void forget();
    // Offers the upload (true) or only its stop (false).
    void setUploadEnabled(bool enabled);

    // ------------------------------------------------------------ what runs
    bool isUpdating() const { return updating; }
    bool isUploading() const { return uploading; }
    bool isRunning() const { return m_current >= 0 && m_current < m_queue.size(); }
    // What runs now, for a refusal: empty when nothing does.
    QString runningWork() const;
    // True when nothing runs; otherwise says what runs and returns false.
    bool checkIdle();
    const Controls &controls() const { return m_controls; }
    const QList<Group> &groups() const { return m_groups; }
    int currentGroup() const { return m_currentGroup; }
    // The last batch's outcome (empty: none).
    QString summary() const { return m_summary; }
    HUBRO32BootSectionHeader_t masterFirmwareInfo() const { return m_masterFirmwareInfo; }
    HUBRO32BootSectionHeader_t currentFirmwareInfo() const { return m_currentFirmwareInfo; }
    // The image whose upload runs, or is about to.
    pVORL uploadingImage() const { return m_uploadingImage; }

    // ------------------------------------------------------------ the parts, for tests
    // A new batch's plan: the master's images apart, the devices with a low
    // battery kept or left out as the user answers (asked per device, again
    // for each image, one question after the other). `planned` runs once the
    // device entries (entries()) are made: at once when nothing is asked;
    // never when the batch ends first (the connection went).
    void plan(const FirmwareMap &map, std::function<void()> planned);
    bool isPlanning() const { return m_planning.has_value(); }
    const QList<Entry> &entries() const { return m_queue; }
    // An entry follows the current one.
    bool hasNextEntry() const { return isRunning() && m_current + 1 < m_queue.size(); }
    // The image of the current entry; null when no batch runs.
    pVORL currentImage() const;
    QList<DeviceItem *> currentDevices() const;
    // Moves to the next entry with devices and an image; false past the last.
    bool advance();
    // The batch ends without a word: no further image, group or master upload.
    void drop();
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
    // Uploads an image into the master, with the line limit of the link.
    void upload(const pVORL &firmware);
    bool isAutoUpdateOn() const;
    bool isUpdateBusy() const;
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
    // The batch goes on once the master's stored header names `image`.
    void awaitConfirmation(const pVORL &image);
    bool isAwaitingConfirmation() const { return bool(m_awaiting); }
    // Gives up the wait quietly.
    void cancelConfirmation();
    // The master read its stored headers: the awaited image is confirmed or not.
    void headersRead(const HUBRO32BootSectionHeader_t &stored);

    // What the upload half says of an upload status.
    static QString uploadStatusText(FirmwareUploadTypes::uploadStatus_t status,
                                    const HUBRO32BootSectionHeader_t &header);

    // ------------------------------------------------------------ the managers' reports
    void handleUploadStarted(const pVORL &firmware);
    void handleUploadProgress(unsigned progress);
    void handleUploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress);
    void handleUploadFinished();
    void handleUploadError(FirmwareUploadManager::uploadError_t error);

signals:
    // The upload half: what the upload manager (or the master's own core
    // update) reports, told after the run has taken it in.
    void uploadStarted(const pVORL &firmware);
    void uploadProgress(unsigned progress);
    void uploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress);
    void uploadFinished();
    // The upload ended in a failure to keep saying (until the next upload starts).
    void uploadFailed(const QString &text, bool cut);
    // The master's stored image, as the window names it (no image: all zero).
    void masterHeaderChanged(const HUBRO32BootSectionHeader_t &header);

    // The groups: added in order, all gone, and what happens in one.
    void groupAdded(int index);
    void groupsCleared();
    void groupCurrent(int index);
    void currentDevice(int index, DeviceItem *device);
    void deviceProgress(int index, DeviceItem *device, int percent);
    void deviceResult(int index, DeviceItem *device, bool success);
    void groupStopped(int index);
    void groupTextRefreshed(int index);
    void deviceLeft(DeviceItem *device);
    // The device being updated has ended, or the whole update.
    void deviceEnded();

    void controlsChanged(const FirmwareBatchRun::Controls &controls);
    void summaryChanged(const QString &summary);

    // The backup's save runs (a wait to show) and has ended.
    void backupStarted();
    void backupEnded();
    // The user accepted the restart that installs the master's image of `type`.
    void restartAccepted(int type);

    // What the update manager reports.
    void deviceUpdateStarted(DeviceItem *device);
    void deviceUpdateProgress(unsigned percent);
    void updateFinished(const QList<DeviceItem *> &updatedDevices, const QList<DeviceItem *> &failedDevices);
    void imageConfirmed(const HUBRO32BootSectionHeader_t &stored);
    // The master did not confirm the image (another header, or no answer in time).
    void imageNotConfirmed(const pVORL &image);

private:
    void setControls(const std::function<void(Controls &)> &change);
    // A new upload or update may be chosen; with `updateToo` no update runs either.
    void uploadIdle(bool updateToo = false);
    void dropBatch();
    void startPlanned(bool fastMode);
    void planNext();
    void askLowBattery(DeviceItem *device);
    void endAfterUploadError(const QString &error);
    // The upload ended without the link (gone, or none): the batch ends.
    void endCut(const QString &reason);
    void linkGone();
    void continueBatch();
    void finishBatch();
    void resumeBatch();
    void startMasterBatch();
    void uploadMasterFirmware();
    void backupThenUpload(const pVORL &firmware);
    void onBackupFailed(const pVORL &firmware);
    void startInternalUpdate(const QList<DeviceItem *> &devices, bool fastMode);
    void nextGroup(int index);
    void updateNext(const QList<DeviceItem *> &devices);
    void attachNow();
    void imageNotConfirmedEnd(const pVORL &image);
    void askRestart(const QString &heading, const QString &question, const QString &text);
    void setMasterHeader(const HUBRO32BootSectionHeader_t &header);
    void clearGroups();
    void makeGroups(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header,
                    const pVORL &firmware);
    void recordResult(int index, DeviceItem *device, bool success);
    void markGroupStopped(int index);
    void markCurrentEntryFailed();
    void onDeviceUpdateStarted(DeviceItem *device);
    void onDeviceUpdateProgress(unsigned percent);
    void onDeviceUpdateFinished(DeviceItem *device);
    void onDeviceUpdateFailed(DeviceItem *device);
    void onUpdateFinished(const QList<DeviceItem *> &updatedDevices);
    void onDeviceRemoved(DeviceItem *device);
    void setSummary(const QString &text);
    bool summarize(const QString &headline);
    void setMasterStage(MasterStage stage);

    // What a question was asked about: its answer acts only while these hold.
    struct Asked
    {
        quint64 batch = 0;
        quint64 connection = 0;
        QPointer<HubroItem> master;
        bool withMaster = false;
    };
    Asked askedNow() const;
    // Why the answer to a question asked then can no longer act; empty while it can.
    QString notDoneReason(const Asked &asked) const;
    // Asks without waiting: `answered` runs only while what was asked about
    // is still there; else an answer among `acting` says once that `notDone`
    // was not done.
    void askAbout(const UiSeams::MessageBoxRequest &question, QMessageBox::StandardButtons acting,
                  const QString &notDone, std::function<void(int answer)> answered);
    // Says once what an answer did not do, and why.
    static void tellNotDone(const QString &what, const QString &reason);
    static QString masterGoneText();

    // A plan whose low-battery questions are still being asked.
    struct Planning
    {
        QList<Entry> given; // the device images and their devices, in order
        QList<Entry> kept;
        int entry = 0;  // the entry and the device being decided
        int device = 0;
        QList<QPointer<DeviceItem>> keptDevices; // of that entry
        std::function<void()> planned;
    };

    FirmwareUploadManager *uploadManager = nullptr;
    UpdateManager *updateManager = nullptr;
    QPointer<HubroItem> m_master;
    ConnectionType m_connectionKind = Serial;
    QList<QPointer<DeviceItem>> m_availableDevices;
    Delays m_delays;
    Controls m_controls;

    std::optional<Planning> m_planning;
    quint64 m_batchEpoch = 0;      // a new batch, or its end
    quint64 m_connectionEpoch = 0; // the connection gone, or another master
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

    QList<Group> m_groups;
    int m_currentGroup = -1;
    QPointer<DeviceItem> m_updatingDevice;
    HUBRO32BootSectionHeader_t m_masterFirmwareInfo;
    HUBRO32BootSectionHeader_t m_currentFirmwareInfo;
    bool updating = false;
    bool uploading = false;
    bool stopRequested = false;
    int attachAddress = -1;
    QTimer attachTimer;
    pVORL offlineFirmware;
    pVORL m_uploadingImage; // the image of the running upload
    pVORL nextUpload;       // an image about to go up (the backup is made first)
    QTimer nextImageTimer;
    QTimer recheckTimer;

    QString m_summary;
    bool summaryPending = false;
    MasterStage masterStage = NoMasterStage;
    QStringList summaryDetails; // the summary's lines under its headline
};

Q_DECLARE_METATYPE(FirmwareBatchRun::Controls)
