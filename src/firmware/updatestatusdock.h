#pragma once

#include "bootsectionheader.h"
#include "connectiontypes.h"
#include "firmwarebatchrun.h"
#include "firmwaremap.h"
#include "firmwaretypes.h"
#include "firmwareuploadmanager.h"
#include "vorl.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace Ui {
class UpdateStatusDock;
}

class CheckUpdates;
class CompositeUpdate;
class DeviceItem;
class HubroItem;
class ProgressWidget;
class UpdateStallWatch;
class UpdateStatusWidget;

// The main window's firmware dock: the upload of an image into the master
// (upper half) and the groups of radio devices being updated (lower half, one
// status widget per group), with the summary of the last batch. The batch's
// order is the batch run's (FirmwareBatchRun); the dock shows what it tells.
class UpdateStatusDock : public QDockWidget
{
    Q_OBJECT
public:
    // The dock's chained waits, in milliseconds; tests shorten them.
    struct Delays : FirmwareBatchRun::Delays
    {
        int stall = 30000; // without progress before a device's row says so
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
    // Offers the upload (true) or not (false); its stop is offered only
    // while an upload of ours runs.
    void setUploadEnabled(bool enabled);
    bool isUploadEnabled() const;
    // Resets the upload manager and the upload half to idle; an upload that
    // still runs is reported as failed.
    void resetUpload();
    // The upload that runs, if any, was cut (the link lost, the master gone):
    // the dock says so until the next upload starts, and the batch ends.
    void uploadCut(const QString &reason);
    // No master and no link for one any more (closed, lost, replaced): the
    // upload half is idle, but for the words of an upload of ours that failed.
    void connectionEnded();
    // A link held for a master that installs its own firmware; its stage and
    // percentage, and the failure of that installation. The dock shows them
    // and offers no stop: the program does not run that update.
    void masterUpdating();
    void onMasterUpdateProgress(FirmwareUploadTypes::uploadStatus_t status, unsigned progress);
    void masterUpdateFailed(const QString &why);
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
    bool isUpdating() const { return run->isUpdating(); }
    bool isUploading() const { return run->isUploading(); }
    bool isBatchRunning() const { return run->isRunning(); }
    FirmwareBatchRun *batchRun() const { return run; }
    QList<UpdateStatusWidget *> statusWidgetList() const;
    UpdateStatusWidget *currentStatusWidget() const;
    CompositeUpdate *compositeUpdateWindow() const;

public slots:
    void onUploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress);
    void onUploadProgress(unsigned progress);
    void onUploadFinished();
    void checkIfUpdateRequired();
    void resetState();
    void stopUpdate();
    void attachToUpdate(int addr);
    void openFiles(const QStringList &fileNames);
    void closeCompasiteUpdateWidget();
    CompositeUpdate *openCompositeUpdateWidget();
    void onInternalUpdate(const QList<DeviceItem *> &devices, bool fMode);
    void onDefaultUpdate(const FirmwareMap &map, bool fMode);
    void onOfflineUpdate(const pVORL &firmware);
    void nextFirmware(const pVORL &firmware);
    // Opens the program-update window over the available devices, or shows
    // the one already open.
    CheckUpdates *showCheckUpdates();

signals:
    void uploadPreparationStart();
    void uploadPreparationStop();
    void waitUpdateComplate(int type);
    void availableDevicesUpdated(QList<DeviceItem *> devices);

private:
    void buildForm();
    void followRun();
    // Styles the upload bar in `colour` unless it already has that colour.
    void setUploadBarColour(const QString &colour);
    void applyControls(const FirmwareBatchControls::State &controls);
    // The upload half's controls, status line and bar, from what it knows (UploadHalf).
    void showUploadHalf();
    void showUploadStatus(FirmwareUploadTypes::uploadStatus_t status);
    void showMasterHeader(const HUBRO32BootSectionHeader_t &header);
    void showSummary(const QString &text);
    void addGroupWidget(int index);
    void discardStatusWidgets();
    UpdateStatusWidget *widgetOf(int index) const;
    void showCurrentDevice(int index, DeviceItem *device);
    void onCollapseAllChanged(int state);
    void onGroupVisibilityChanged(bool state);

    Ui::UpdateStatusDock *ui = nullptr;
    FirmwareBatchRun *run = nullptr;
    QString uploadBarColour; // the colour of pBarUpload's style sheet
    UpdateStallWatch *stallWatch = nullptr;
    int stallMs = 30000;
    QPointer<CheckUpdates> checkUpdatesWindow;
    QPointer<CompositeUpdate> compositeUpdate;
    QList<QPointer<UpdateStatusWidget>> statusWidgets; // one per group of the run, in its order
    QPointer<ProgressWidget> backupWait;
};
