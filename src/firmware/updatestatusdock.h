#pragma once

#include "bootsectionheader.h"
#include "connectiontypes.h"
#include "firmwaremap.h"
#include "firmwaretypes.h"
#include "firmwareuploadmanager.h"
#include "vorl.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace Ui {
class UpdateStatusDock;
}

class CheckUpdates;
class CompositeUpdate;
class DeviceItem;
class FirmwareBatchRun;
class HubroItem;
class ProgressWidget;
class UpdateStallWatch;
class UpdateStatusWidget;

// The main window's firmware dock: uploads images into the master (upper
// half) and updates radio devices group by group (lower half, one status
// widget per group). A batch from the batch update window runs its
// radio-device images first, each uploaded into the master and then applied
// to its groups, and the master's own images last; its queue and the calls
// to the two process-wide managers are the batch run's (FirmwareBatchRun).
class UpdateStatusDock : public QDockWidget
{
    Q_OBJECT
public:
    // The dock's chained waits, in milliseconds; tests shorten them.
    struct Delays
    {
        int step = 10;         // between the steps of a batch start
        int nextImage = 1000;  // before the next master image
        int recheck = 5000;    // re-read of the stored headers after a stopped upload
        int attach = 7000;     // before joining a running update
        int confirm = 15000;   // for the master's header of an image uploaded for devices
        int stall = 30000;     // without progress before a device's row says so
    };

    explicit UpdateStatusDock(QWidget *parent = nullptr);
    ~UpdateStatusDock() override;

    void setDelays(const Delays &delays);
    void setMaster(HubroItem *master);
    HubroItem *master() const;
    // The link kind of the connection: sets the upload manager's line limit before each upload.
    void setConnectionKind(ConnectionType kind);
    // The radio devices of the current connection, offered for updates.
    void setAvailableDevices(const QList<DeviceItem *> &devices);
    QList<DeviceItem *> availableDevices() const;
    // Enables the upload controls (true) or only the stop control (false).
    void setUploadEnabled(bool enabled);
    bool isUploadEnabled() const;
    // Resets the upload manager and the upload half to idle; an upload that
    // still runs is reported as failed.
    void resetUpload();
    // The upload that runs, if any, was cut (the link lost, the master gone):
    // the dock says so until the next upload starts, and the batch ends.
    void uploadCut(const QString &reason);
    // What runs now, for a refusal: empty when nothing does.
    QString runningWork() const;
    // True when no upload or update runs; otherwise says what runs and why
    // nothing else starts, and returns false.
    bool checkIdle();
    // The last batch's outcome as shown under the groups (empty: none).
    QString updateSummary() const;
    // The connection goes with its devices: the current group is marked
    // stopped, the batch dropped and the update queue forgotten quietly.
    void forget();
    bool isUpdating() const { return updating; }
    bool isUploading() const { return uploading; }
    bool isBatchRunning() const;
    FirmwareBatchRun *batchRun() const { return run; }
    QList<UpdateStatusWidget *> statusWidgetList() const;
    UpdateStatusWidget *currentStatusWidget() const;
    CompositeUpdate *compositeUpdateWindow() const;

public slots:
    void onUploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress);
    void onUploadProgress(unsigned progress);
    void onUploadStarted(const pVORL &firmware);
    void onUploadFinished();
    void onUploadError(FirmwareUploadManager::uploadError_t error);
    void setCurrUpdateStatusWidgetFailed();
    void onDeviceUpdateStarted(DeviceItem *device);
    void setupUpdateStatusWidget(UpdateStatusWidget *w, int radioAddress, bool &match);
    void onUpdateProgress(unsigned percent);
    void onDeviceUpdateFinished(DeviceItem *device);
    void onDeviceUpdateFailed(DeviceItem *device);
    void checkIfUpdateRequired();
    void resetState();
    void stopUpdate();
    void updateNext(const QList<DeviceItem *> &devices);
    void attachToUpdate(int addr);
    void attachToUpdate();
    void openFiles(const QStringList &fileNames);
    void closeCompasiteUpdateWidget();
    CompositeUpdate *openCompositeUpdateWidget();
    void onInternalUpdate(const QList<DeviceItem *> &devices, bool fMode);
    void onDefaultUpdate(const FirmwareMap &map, bool fMode);
    void onOfflineUpdate(const pVORL &firmware);
    void onUpdateFinished(const QList<DeviceItem *> &updatedDevices, const QList<DeviceItem *> &failedDevices);
    void nextDevice(UpdateStatusWidget *widget);
    void uploadMasterFirmware();
    void nextFirmware(const pVORL &firmware);
    // Opens the program-update window over the available devices, or shows
    // the one already open.
    CheckUpdates *showCheckUpdates();
    void loadFirmware();

signals:
    void uploadPreparationStart();
    void uploadPreparationStop();
    void waitUpdateComplate(int type);
    void availableDevicesUpdated(QList<DeviceItem *> devices);

private:
    void buildForm();
    // Styles the upload bar in `colour` unless it already has that colour.
    void setUploadBarColour(const QString &colour);
    void uploadIdle();
    void discardStatusWidgets();
    UpdateStatusWidget *makeStatusWidgets(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header,
                                          const pVORL &firmware);
    void setMasterHeader(const HUBRO32BootSectionHeader_t &header);
    void startMasterBatch();
    // Uploads an image into the master, with the line limit of the link.
    void upload(const pVORL &firmware);
    // The batch ends without a word: no further image, group or master upload.
    void dropBatch();
    // The end of a group with no group of it left: next image, master images or the end.
    void continueBatch();
    void finishBatch();
    void removeDevice(DeviceItem *device);
    // The master read its stored headers: an image uploaded for a batch is
    // confirmed (the batch goes on) or not (it ends).
    void onMasterHeadersRead();
    // The batch's current entry to its devices (its image is in the master).
    void resumeBatch();
    void imageNotConfirmed(const pVORL &image);
    void startInternalUpdate(const QList<DeviceItem *> &devices, bool fMode);
    void showUploadFailure(const QString &text);
    // Shows and logs which devices of the groups were updated, failed or not
    // updated, once per batch; the text stays until the next batch starts.
    // Returns false when there was nothing to summarize.
    bool summarize(const QString &headline);
    void setSummary(const QString &text);
    // The master's images after the groups: the summary's headline follows them.
    enum MasterStage { NoMasterStage, MasterNext, MasterUploading, MasterUploaded, MasterNotUploaded };
    void setMasterStage(MasterStage stage);
    void onCollapseAllChanged(int state);
    void onGroupVisibilityChanged(bool state);
    QString statusText(FirmwareUploadTypes::uploadStatus_t status) const;
    void askRestart(const QString &heading, const QString &question, const QString &text);

    Ui::UpdateStatusDock *ui = nullptr;
    QString uploadBarColour; // the colour of pBarUpload's style sheet
    UpdateStallWatch *stallWatch = nullptr;
    HUBRO32BootSectionHeader_t masterFirmwareInfo;
    QPointer<HubroItem> m_master;
    QList<QPointer<DeviceItem>> m_availableDevices;
    QPointer<CheckUpdates> checkUpdatesWindow;
    QPointer<DeviceItem> updatingDevice;
    QPointer<CompositeUpdate> compositeUpdate;
    QList<QPointer<UpdateStatusWidget>> statusWidgets;
    QPointer<UpdateStatusWidget> currUpdateStatusWidget;
    HUBRO32BootSectionHeader_t currentFirmwareInfo;
    FirmwareBatchRun *run = nullptr;
    bool updating = false;
    bool uploading = false;
    bool stopRequested = false;
    int attachAddress = -1;
    bool collapseGuard = false;
    pVORL offlineFirmware;

    Delays m_delays;
    QTimer attachTimer;
    QPointer<ProgressWidget> backupWait;
    pVORL uploadingImage;   // the image of the running upload
    pVORL nextUpload;       // an image about to go up (the backup is made first)
    QString uploadFailure;  // kept in the status line until the next upload starts
    bool summaryPending = false;
    MasterStage masterStage = NoMasterStage;
    QStringList summaryDetails; // the summary's lines under its headline
};
