#pragma once

#include "firmwarebatchcontrols.h"
#include "firmwarebatchgroups.h"
#include "firmwarebatchmaster.h"
#include "firmwarebatchplan.h"
#include "firmwarebatchscope.h"
#include "firmwarebatchsummary.h"
#include "firmwaremap.h"
#include "vorl.h"

#include <QList>
#include <QObject>
#include <QTimer>

class DeviceItem;
class HubroItem;

// A firmware batch without a window: the radio-device images, each uploaded
// into the master and then applied to its groups of devices, and the master's
// own images after them; an update from the image stored in the master, the
// offline update and joining an update the master runs. It takes the
// requests and keeps the order between its parts: the plan (what comes next),
// the groups of devices and their update, the master's side (every upload,
// the master's own images, the confirmation of an image), the summary, and
// the controls that fit what runs. A window shows what the parts tell. It
// tells by notices and asks without waiting (Notices): an answer acts only
// while the master, its link and the batch it was asked about are still
// there, and otherwise says once what was not done.
class FirmwareBatchRun : public QObject
{
    Q_OBJECT
public:
    using Delays = FirmwareBatchDelays;
    using Controls = FirmwareBatchControls::State;

    // The parts, for a window to follow and set up, and for tests.
    struct Parts
    {
        FirmwareBatchScope *scope;
        FirmwareBatchControls *controls;
        FirmwareBatchPlan *plan;
        FirmwareBatchGroups *groups;
        FirmwareBatchMaster *master;
        FirmwareBatchSummary *summary;
    };

    explicit FirmwareBatchRun(QObject *parent = nullptr);

    const Parts &parts() const { return m_parts; }
    void setDelays(const Delays &delays) { m_scope.setDelays(delays); }
    void setMaster(HubroItem *master) { m_masterSide.setMaster(master); }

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
    // The connection goes with its devices: the current group is marked
    // stopped, the batch dropped and the update queue forgotten quietly.
    void forget();

    // ------------------------------------------------------------ what runs
    bool isUpdating() const { return m_groups.isUpdating(); }
    bool isUploading() const { return m_masterSide.isUploading(); }
    bool isRunning() const { return m_plan.isRunning(); }
    bool isPlanning() const { return m_plan.isPlanning(); }
    // What runs now, for a refusal: empty when nothing does.
    QString runningWork() const;
    // True when nothing runs; otherwise says what runs and returns false.
    bool checkIdle();
    const Controls &controls() const { return m_controls.state(); }
    // What the window's upload half shows.
    UploadHalf uploadHalf() const { return m_masterSide.uploadHalf(); }
    const QList<FirmwareBatchGroups::Group> &groups() const { return m_groups.groups(); }
    // The last batch's outcome (empty: none).
    QString summary() const { return m_summary.text(); }

private:
    void startPlanned(bool fastMode);
    void startInternalUpdate(const QList<DeviceItem *> &devices, bool fastMode);
    void attachNow();
    void continueBatch();
    void finishBatch();
    // The batch ends without a word: no further image, group or master upload.
    void dropBatch();
    void resumeBatch();
    void uploadMasterFirmware();
    void clearGroups();
    // The master holds the image just uploaded: the batch goes on.
    void afterUpload(bool ownImage);
    void afterUploadError(const QString &error, bool corrupt);
    void imageNotConfirmedEnd(const pVORL &image);

    // Declared before those that use them.
    FirmwareBatchScope m_scope;
    FirmwareBatchControls m_controls;
    FirmwareBatchPlan m_plan{m_scope};
    FirmwareBatchGroups m_groups{m_scope, m_controls, m_plan};
    FirmwareBatchSummary m_summary{m_groups};
    FirmwareBatchMaster m_masterSide{m_scope, m_controls};
    const Parts m_parts{&m_scope, &m_controls, &m_plan, &m_groups, &m_masterSide, &m_summary};

    bool m_stopRequested = false;
    int m_attachAddress = -1;
    QTimer m_attachTimer;
    QTimer m_nextImageTimer;
    QTimer m_recheckTimer;
};
