#pragma once

#include "bootsectionheader.h"
#include "deviceguards.h"
#include "vorl.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class DeviceItem;
class FirmwareBatchControls;
class FirmwareBatchPlan;
class FirmwareBatchScope;
class UpdateManager;

// The radio devices of a firmware batch in groups (devices of one type that
// take the same image), each updated in turn from the image stored in the
// master through the process-wide update queue, with the progress and
// result of each device. It tells what a window shows of them, and
// `updateEnded` when no group of the image is left: the batch goes on.
class FirmwareBatchGroups : public QObject
{
    Q_OBJECT
public:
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

    // The scope, the controls and the plan outlive the groups.
    FirmwareBatchGroups(FirmwareBatchScope &scope, FirmwareBatchControls &controls, FirmwareBatchPlan &plan,
                        QObject *parent = nullptr);

    const QList<Group> &groups() const { return m_groups; }
    int currentGroup() const { return m_currentGroup; }
    bool isUpdating() const { return m_updating; }
    // The update queue holds devices.
    bool isUpdateBusy() const;
    void setFastMode(bool fast) { m_fastMode = fast; }
    bool fastMode() const { return m_fastMode; }

    // All groups gone.
    void clear();
    // Groups of `devices` by type, for `firmware` (none: the image stored in the master).
    void make(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header, const pVORL &firmware);
    // The group becomes current and its devices are updated with its header.
    void start(int index);
    // Updates `devices` with the header at work; when none of them can take
    // it, the group (or the plan's current entry) has failed and the batch
    // goes on as after it.
    void update(const QList<DeviceItem *> &devices);
    // Tells the master the mode (fast or not), then hands the devices to the
    // update queue. False when none of them can take the image (offline,
    // another type): nothing runs then.
    bool updateDevices(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header);
    // Joins device `address` of a group to the update the master runs.
    void attach(int address);
    // The basic kernel software in the master, shown as a group of its own.
    void showKernelImage();
    // The devices of the plan's current entry failed.
    void markEntryFailed();
    // No group is current any more.
    void leaveCurrent() { m_currentGroup = -1; }
    // The current group stopped; with `unstartedToo` those not reached say so too.
    void stop(bool unstartedToo);
    void markCurrentStopped();
    // The update queue cancelled: no update runs.
    void cancelQueue();
    void endUpdating() { m_updating = false; }
    // The connection goes with its devices: the update queue forgotten quietly.
    void forget();

    // The meters on the 60-minute interval of the last update not yet
    // updated; they are forgotten.
    QList<DeviceItem *> takeDeferred();
    void deviceUpdated(DeviceItem *device);
    // A device that went away leaves the update's lists.
    void removeDevice(DeviceItem *device);

signals:
    // Added in order, all gone, and what happens in one.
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
    // What the update queue reports of the device being updated.
    void deviceUpdateProgress(unsigned percent);
    // No further group of the image: the batch goes on.
    void updateEnded();

private:
    void recordResult(int index, DeviceItem *device, bool success);
    void markStopped(int index);
    void onDeviceUpdateStarted(DeviceItem *device);
    void onDeviceUpdateProgress(unsigned percent);
    void onDeviceUpdateFinished(DeviceItem *device);
    void onDeviceUpdateFailed(DeviceItem *device);
    void onUpdateFinished(const QList<DeviceItem *> &updatedDevices);
    void onDeviceRemoved(DeviceItem *device);

    FirmwareBatchScope &m_scope;
    FirmwareBatchControls &m_controls;
    FirmwareBatchPlan &m_plan;
    UpdateManager *m_updateManager = nullptr;
    QList<Group> m_groups;
    int m_currentGroup = -1;
    QPointer<DeviceItem> m_updatingDevice;
    bool m_updating = false;
    bool m_fastMode = true;
    QList<QPointer<DeviceItem>> m_devicesToUpdate;
    QList<QPointer<DeviceItem>> m_deferred;
};
