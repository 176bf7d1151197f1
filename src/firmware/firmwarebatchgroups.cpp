/*
 * Splits a batch's devices into groups of one device type that share an image. Starting a group
 * hands its live devices to the process-wide update queue. The queue's reports then mark the
 * current group, the progress of the device at work and each device's result. When the queue ends,
 * the next not-started group with the same image (or, for the master's stored image, the same
 * header) starts; when none is left, updateEnded lets the batch go on. Devices are held through
 * QPointer so destroyed ones drop out, and the shared controls are switched as updates start, fail
 * and end.
 */
#include "firmwarebatchgroups.h"

#include "appglobals.h"
#include "deviceitem.h"
#include "firmwarebatchcontrols.h"
#include "firmwarebatchplan.h"
#include "firmwarebatchscope.h"
#include "firmwarebatchtext.h"
#include "hubroitem.h"
#include "updatemanager.h"
#include "versiontext.h"

#include <QDebug>

namespace {

constexpr int MeterType = 13;
// These two decide, in updateDevices, which devices are set aside as deferred.
constexpr int SixtyMinuteRole = DeviceRole::ClassFlag;

} // namespace

// Matches by device number and skips devices already destroyed, so a number counts only while its
// device lives.
bool FirmwareBatchGroups::Group::contains(int deviceNumber) const
{
    for (const QPointer<DeviceItem> &device : devices)
        if (device && device->deviceId() == deviceNumber)
            return true;
    return false;
}

// The connections to the process-wide queue last as long as this object; progress is both
// forwarded as deviceUpdateProgress and turned into deviceProgress for the current group.
FirmwareBatchGroups::FirmwareBatchGroups(FirmwareBatchScope &scope, FirmwareBatchControls &controls,
                                         FirmwareBatchPlan &plan, QObject *parent)
    : QObject(parent), m_scope(scope), m_controls(controls), m_plan(plan), m_updateManager(UpdateManager::instance())
{
    connect(m_updateManager, &UpdateManager::updateFinished, this,
            [this](const QList<DeviceItem *> &updated) { onUpdateFinished(updated); });
    connect(m_updateManager, &UpdateManager::deviceUpdateStarted, this, &FirmwareBatchGroups::onDeviceUpdateStarted);
    connect(m_updateManager, &UpdateManager::deviceUpdateProgress, this, &FirmwareBatchGroups::deviceUpdateProgress);
    connect(m_updateManager, &UpdateManager::deviceUpdateProgress, this, &FirmwareBatchGroups::onDeviceUpdateProgress);
    connect(m_updateManager, &UpdateManager::deviceUpdateFinished, this, &FirmwareBatchGroups::onDeviceUpdateFinished);
    connect(m_updateManager, &UpdateManager::deviceUpdateFailed, this, &FirmwareBatchGroups::onDeviceUpdateFailed);
    connect(m_updateManager, &UpdateManager::deviceRemoved, this, &FirmwareBatchGroups::onDeviceRemoved);
}

bool FirmwareBatchGroups::isUpdateBusy() const
{
    return m_updateManager->isBusy();
}

// ---------------------------------------------------------------- the groups

void FirmwareBatchGroups::clear()
{
    // Resetting the current index keeps later queue reports from indexing a group that no longer
    // exists.
    m_groups.clear();
    m_currentGroup = -1;
    emit groupsCleared();
}

void FirmwareBatchGroups::make(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header,
                               const pVORL &firmware)
{
    // Each pass takes the first remaining device and pulls out every other device of its type,
    // walking backward so takeAt does not shift indexes still to be read; e.g. types A,B,A,C give
    // the groups {A,A}, {B}, {C}, added in that order.
    QList<DeviceItem *> remaining = devices;
    while (!remaining.isEmpty()) {
        DeviceItem *first = remaining.takeFirst();
        QList<DeviceItem *> members{first};
        for (int i = remaining.size() - 1; i >= 0; --i)
            if (remaining.at(i)->deviceType() == first->deviceType())
                members << remaining.takeAt(i);
        Group group;
        // The text names the header's type but the first member's hardware major and firmware
        // version; every group of one call shares the header and the image.
        group.text = deviceTypeName(header.deviceType) + QLatin1Char(' ') + DockText::tr("hw ")
                     + QString::number(first->hardwareVersion().majorVersion()) + QLatin1Char(' ') + DockText::tr("fw ")
                     + versionToString(first->firmwareVersion());
        group.header = header;
        group.firmware = firmware;
        group.devices = guarded(members);
        m_groups << group;
        emit groupAdded(m_groups.size() - 1);
    }
}

void FirmwareBatchGroups::recordResult(int index, DeviceItem *device, bool success)
{
    Group &group = m_groups[index];
    // The group's state follows the latest result even when the device is not counted, and
    // deviceResult is emitted in every case.
    group.state = success ? Group::LastSucceeded : Group::LastFailed;
    // A device outside the group, or already counted, changes no count.
    const int number = device ? device->deviceId() : -1;
    if (device && group.contains(number) && !group.updated.contains(number) && !group.failed.contains(number))
        (success ? group.updated : group.failed) << number;
    emit deviceResult(index, device, success);
}

void FirmwareBatchGroups::markStopped(int index)
{
    m_groups[index].state = Group::Stopped;
    emit groupStopped(index);
}

void FirmwareBatchGroups::markCurrentStopped()
{
    if (m_currentGroup >= 0)
        markStopped(m_currentGroup);
}

void FirmwareBatchGroups::markEntryFailed()
{
    // Only while the plan runs: each device of the plan's current entry fails in every group that
    // holds it and has the entry's image; a device in no such group gets no result.
    if (!m_plan.isRunning())
        return;
    const pVORL image = m_plan.currentImage();
    for (DeviceItem *device : m_plan.currentDevices())
        for (int i = 0; i < m_groups.size(); ++i)
            if (m_groups.at(i).firmware == image && m_groups.at(i).contains(device->deviceId()))
                recordResult(i, device, false);
}

void FirmwareBatchGroups::stop(bool unstartedToo)
{
    // Groups that already succeeded, failed or stopped keep their state; with unstartedToo only
    // NotStarted groups are marked as well.
    emit deviceEnded();
    markCurrentStopped();
    if (unstartedToo)
        for (int i = 0; i < m_groups.size(); ++i)
            if (m_groups.at(i).state == Group::NotStarted)
                markStopped(i);
}

// ---------------------------------------------------------------- the update of a group

void FirmwareBatchGroups::start(int index)
{
    // The index must be valid. The scope's header is set before update() so updateDevices sends
    // this group's header; only devices still alive are handed on.
    m_currentGroup = index;
    m_groups[index].state = Group::Current;
    emit groupCurrent(index);
    m_scope.setCurrentHeader(m_groups.at(index).header);
    update(m_groups.at(index).liveDevices());
}

void FirmwareBatchGroups::update(const QList<DeviceItem *> &devices)
{
    // The upload half is closed for the whole update. An empty list still goes through
    // updateDevices, so the master is told the mode and the pending list emptied, but m_updating
    // stays false.
    m_controls.change([](FirmwareBatchControls::State &c) { c.uploadGroup = false; });
    if (devices.isEmpty()) {
        updateDevices(devices, m_scope.currentHeader());
        return;
    }
    // Set before the hand-over so attach() can join devices while the queue works.
    m_updating = true;
    if (updateDevices(devices, m_scope.currentHeader()))
        return;
    // None of them can take the image (offline, another type): the group has
    // failed and the batch goes on as after it, instead of waiting for ever.
    if (m_currentGroup >= 0) {
        // With a current group each handed device counts as failed in it; without one the plan's
        // current entry takes the failure.
        for (DeviceItem *device : devices)
            recordResult(m_currentGroup, device, false);
    } else {
        markEntryFailed();
    }
    m_updating = false;
    // Ending with an empty list starts the next group of the image or emits updateEnded, as the
    // queue's own end would.
    onUpdateFinished({});
}

bool FirmwareBatchGroups::updateDevices(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &header)
{
    // The master is told the mode first, even for an empty list: fast mode sends the update start,
    // otherwise the update end.
    if (HubroItem *master = m_scope.master()) {
        if (m_fastMode)
            master->sendDeviceUpdateStart(true);
        else
            master->sendDeviceUpdateEnd();
    }
    // Replaced, not extended, so only this call's devices stay pending.
    m_devicesToUpdate = guarded(devices);
    if (devices.isEmpty())
        return true;
    // Deferred: meters of the listed types whose role value is zero, each listed once; they stay
    // until deviceUpdated, removeDevice or forget drops them.
    m_deferred.clear();
    for (DeviceItem *device : devices) {
        const int type = device->deviceType() & 0xFF;
        if ((type == MeterType || waterMeterDeviceTypes.contains(type)) && device->data(SixtyMinuteRole).toInt() == 0
            && !m_deferred.contains(device))
            m_deferred << device;
    }
    m_updateManager->update(devices, header);
    // The queue's busy state right after the hand-over, so false means it took none of the
    // devices.
    return m_updateManager->isBusy();
}

void FirmwareBatchGroups::attach(int address)
{
    for (const Group &group : qAsConst(m_groups)) {
        for (DeviceItem *device : group.liveDevices()) {
            // Nothing is attached unless an update runs; each live device of any group with that
            // number goes to the queue, with a warning logged when the queue is already busy.
            if (device->deviceId() != address || !m_updating)
                continue;
            if (isUpdateBusy())
                qWarning() << "run->isUpdateBusy()";
            m_updateManager->attach(device);
        }
    }
}

void FirmwareBatchGroups::showKernelImage()
{
    // Without a master or its uploaded firmware item nothing happens; the item becomes a group of
    // its own with no image.
    HubroItem *master = m_scope.master();
    DeviceItem *flashItem = master ? master->uploadedFirmwareInfo() : nullptr;
    if (!flashItem)
        return;
    const HUBRO32BootSectionHeader_t header = m_scope.currentHeader();
    make({flashItem}, header, pVORL());
    if (!m_groups.isEmpty()) {
        m_currentGroup = 0;
        m_groups[0].state = Group::Current;
        emit groupCurrent(0);
    }
    // Normal mode is set, then the queue is given the item and stopped straight after.
    m_fastMode = false;
    m_updateManager->update({flashItem}, header);
    m_updateManager->stop();
}

void FirmwareBatchGroups::cancelQueue()
{
    // uploadIdle(true) offers the upload again and hides the stop-update control.
    m_updateManager->stop();
    m_controls.uploadIdle(true);
    m_updating = false;
}

void FirmwareBatchGroups::forget()
{
    // Clears every list and pointer the update held and has the queue forget its devices; unlike
    // cancelQueue it leaves the upload offer as it is.
    emit deviceEnded();
    m_updating = false;
    m_updatingDevice = nullptr;
    m_devicesToUpdate.clear();
    m_deferred.clear();
    m_updateManager->forget();
    m_controls.change([](FirmwareBatchControls::State &c) { c.stopUpdate = false; });
}

QList<DeviceItem *> FirmwareBatchGroups::takeDeferred()
{
    // Only deferred devices still alive are returned, and the list is emptied, so a second call
    // returns nothing.
    const QList<DeviceItem *> deferred = stillThere(m_deferred);
    m_deferred.clear();
    return deferred;
}

void FirmwareBatchGroups::deviceUpdated(DeviceItem *device)
{
    m_deferred.removeAll(device);
}

void FirmwareBatchGroups::removeDevice(DeviceItem *device)
{
    // A null device is ignored. It leaves the pending and deferred lists but stays in the groups;
    // onDeviceRemoved takes it out of those.
    if (!device)
        return;
    m_devicesToUpdate.removeAll(device);
    m_deferred.removeAll(device);
}

// ---------------------------------------------------------------- the update queue's reports

void FirmwareBatchGroups::onDeviceUpdateStarted(DeviceItem *device)
{
    // The upload offer is closed and the stop-update control shown before the group is looked up.
    m_controls.change([](FirmwareBatchControls::State &c) {
        c.upload = false;
        c.stopUpdate = true;
    });
    const pVORL image = m_plan.currentImage();
    const int number = device ? device->deviceId() : -1;
    for (int i = 0; i < m_groups.size(); ++i) {
        // While the plan has entries, only groups of its current image qualify; with no entries
        // any group holding the device number does. The first match becomes current.
        if (!m_plan.entries().isEmpty() && m_groups.at(i).firmware != image)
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
    // No group holds the device: the controls return to idle and no device is followed, so its
    // progress reports are dropped.
    qWarning() << "No updateable device found";
    m_controls.uploadIdle(true);
    m_updatingDevice = nullptr;
}

void FirmwareBatchGroups::onDeviceUpdateProgress(unsigned percent)
{
    // Reported only while a group is current and the followed device still exists.
    if (m_currentGroup >= 0 && m_updatingDevice)
        emit deviceProgress(m_currentGroup, m_updatingDevice, int(percent));
}

void FirmwareBatchGroups::onDeviceUpdateFinished(DeviceItem *device)
{
    emit deviceEnded();
    // A device outside the current group changes only the group's state; m_updating is cleared
    // after each device, not at the queue's end.
    if (m_currentGroup >= 0)
        recordResult(m_currentGroup, device, true);
    deviceUpdated(device); // updated: not for the stop's report
    m_updating = false;
}

void FirmwareBatchGroups::onDeviceUpdateFailed(DeviceItem *device)
{
    emit deviceEnded();
    // Without a current group the failure is not recorded and neither m_updating nor the controls
    // change.
    if (m_currentGroup < 0)
        return;
    // The queue goes on with the rest of the group; the batch moves on once,
    // when the group has finished.
    recordResult(m_currentGroup, device, false);
    m_updating = false;
    // The stop-update control stays shown only while the queue still holds devices.
    const bool busy = isUpdateBusy();
    m_controls.change([busy](FirmwareBatchControls::State &c) { c.stopUpdate = busy; });
}

void FirmwareBatchGroups::onUpdateFinished(const QList<DeviceItem *> &updatedDevices)
{
    m_updating = false;
    if (m_currentGroup >= 0) {
        const Group &current = m_groups.at(m_currentGroup);
        // Refreshed only when as many devices were reported updated as the group has alive; e.g.
        // three live devices and two updated leave the text as it was.
        if (current.liveDevices().size() == updatedDevices.size())
            emit groupTextRefreshed(m_currentGroup);
        for (int i = 0; i < m_groups.size(); ++i) {
            const Group &group = m_groups.at(i);
            if (i == m_currentGroup || group.state != Group::NotStarted)
                continue;
            // With an image, a group must hold the very same image; with none, the current header
            // must have a nonzero type and equal the group's header. The first match in index
            // order starts, and the queue's end for it calls back here.
            const bool sameImage = current.firmware && group.firmware == current.firmware;
            const bool sameHeader =
                !current.firmware && current.header.deviceType != 0 && group.header == current.header;
            if (sameImage || sameHeader) {
                start(i);
                return;
            }
        }
    }
    // Reached when no group is current or no not-started group matches.
    emit updateEnded();
}

void FirmwareBatchGroups::onDeviceRemoved(DeviceItem *device)
{
    if (!device)
        return;
    // The device leaves the plan, the pending lists and every group, together with any group
    // members already destroyed.
    m_plan.removeDevice(device);
    removeDevice(device);
    for (Group &group : m_groups) {
        for (int i = group.devices.size() - 1; i >= 0; --i)
            if (!group.devices.at(i) || group.devices.at(i) == device)
                group.devices.removeAt(i);
        // Its number leaves the counts only when no other live device of that group has the same
        // number.
        if (!group.contains(device->deviceId())) {
            group.updated.removeAll(device->deviceId());
            group.failed.removeAll(device->deviceId());
        }
    }
    emit deviceLeft(device);
    // Cleared after deviceLeft, so progress for the gone device is no longer emitted.
    if (m_updatingDevice == device)
        m_updatingDevice = nullptr;
}
