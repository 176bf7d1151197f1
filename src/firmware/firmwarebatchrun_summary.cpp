/*
 * Keeps a firmware batch run's visible state: the enabled controls, the device groups of one
 * firmware image with each device's result, and the summary text shown once the groups are done.
 * Every control change goes through setControls, so each change emits controlsChanged once.
 * makeGroups sets summaryPending, summarize consumes it once, and clearGroups drops it, so a batch
 * is summarized at most once. After a summary, setMasterStage swaps only the headline over the
 * stored detail lines. runningWork names the work that is busy now, and checkIdle refuses a new
 * start while that text is non-empty.
 */
#include "firmwarebatchrun.h"

#include "appglobals.h"
#include "deviceguards.h"
#include "deviceitem.h"
#include "firmwarebatchtext.h"
#include "firmwarematching.h"
#include "notices.h"
#include "versiontext.h"

#include <QDebug>

// The batch run's account of itself: the controls that fit what runs, the
// groups and their devices' results, and the summary with its headline.

// ---------------------------------------------------------------- controls and summary

void FirmwareBatchRun::setControls(const std::function<void(Controls &)> &change)
{
    // The callback edits m_controls in place and the signal follows with the whole struct, so a
    // change that flips several flags emits a single controlsChanged.
    change(m_controls);
    emit controlsChanged(m_controls);
}

void FirmwareBatchRun::uploadIdle(bool updateToo)
{
    // Returns the upload controls to their idle state. stopUpdate is switched off only when
    // updateToo is set; otherwise it keeps whatever state it had.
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
        // Disabling leaves uploadGroup as it was. Only enabling forces it on, so
        // setUploadEnabled(false) after uploadIdle keeps uploadGroup true.
        if (enabled)
            c.uploadGroup = true;
        c.upload = enabled;
        c.stopUpload = !enabled;
    });
}

void FirmwareBatchRun::setSummary(const QString &text)
{
    // Clearing the text also resets the stage and the details, so setMasterStage does nothing
    // until a new summary exists.
    if (text.isEmpty()) {
        masterStage = NoMasterStage;
        summaryDetails.clear();
    }
    m_summary = text;
    emit summaryChanged(text);
}

bool FirmwareBatchRun::summarize(const QString &headline)
{
    // Returns false when no group was made since the last summary or since clearGroups, so a
    // second call in a row changes nothing.
    if (!summaryPending)
        return false;
    summaryPending = false;
    QStringList updated;
    QStringList failed;
    QStringList notUpdated;
    // A device id found in updated wins over failed, and a device with neither result counts as
    // not updated. Only devices returned by liveDevices are listed.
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
    // For example, A updated, B failed and C untouched give four lines: the headline, "Updated:
    // A", "Failed: B" and "Not updated: C". With no updates, the second line reads "Updated:
    // none".
    QStringList lines{headline};
    lines << (updated.isEmpty() ? DockText::tr("Updated: none")
                                : DockText::tr("Updated: %1").arg(updated.join(QStringLiteral(", "))));
    if (!failed.isEmpty())
        lines << DockText::tr("Failed: %1").arg(failed.join(QStringLiteral(", ")));
    if (!notUpdated.isEmpty())
        lines << DockText::tr("Not updated: %1").arg(notUpdated.join(QStringLiteral(", ")));
    // In the log at a level the user sees by default when something was left out.
    const bool complete = failed.isEmpty() && notUpdated.isEmpty();
    // Each line is logged on its own, all as warnings when every device was updated and all as
    // critical otherwise.
    for (const QString &line : lines) {
        if (complete)
            qWarning().noquote() << line;
        else
            qCritical().noquote() << line;
    }
    // The stage is reset here, so setMasterStage acts only after masterStage has been set to a
    // stage other than NoMasterStage.
    masterStage = NoMasterStage;
    // The details exclude the headline, so a later stage headline replaces only the first line.
    summaryDetails = lines.mid(1);
    setSummary(lines.join(QLatin1Char('\n')));
    return true;
}

void FirmwareBatchRun::setMasterStage(MasterStage stage)
{
    // With no summary there is nothing to re-head. Passing NoMasterStage while a stage is followed
    // stores it and leaves the text unchanged (the switch returns before the text is rebuilt),
    // which stops any later stage from changing the summary.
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
        // Only the two final stages are logged: an upload as a warning and a failure as critical.
        qWarning().noquote() << headline;
        break;
    case MasterNotUploaded:
        headline = DockText::tr("Radio devices done; the master's firmware was not uploaded.");
        qCritical().noquote() << headline;
        break;
    case NoMasterStage:
        return;
    }
    // For example, the details "Updated: A" and "Failed: B" under MasterUploaded give three lines,
    // and the first is the new headline.
    m_summary = (QStringList{headline} + summaryDetails).join(QLatin1Char('\n'));
    emit summaryChanged(m_summary);
}

QString FirmwareBatchRun::runningWork() const
{
    // The checks run from most to least specific, and the first match names the work. An upload
    // with no known image falls to the generic upload text below.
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
    if (isPlanning())
        return DockText::tr("A batch update is being prepared: a question about it waits for an answer.");
    // An empty result means nothing is running; checkIdle relies on this.
    return QString();
}

bool FirmwareBatchRun::checkIdle()
{
    const QString running = runningWork();
    if (running.isEmpty())
        return true;
    // The refusal is both logged and shown; the caller must not start its upload or update when
    // this returns false.
    qWarning().noquote() << QStringLiteral("Update refused: ") + running;
    Notices::tell(QMessageBox::Warning, running, DockText::tr("Firmware update is running"),
                  DockText::tr("Wait until it ends, or stop it, before starting another upload or update."));
    return false;
}

// ---------------------------------------------------------------- groups

void FirmwareBatchRun::clearGroups()
{
    // Drops the groups together with the queue and its position; m_currentGroup -1 means no group
    // is current.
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
    // Partitions the devices by device type, taking the first remaining device as each group's
    // seed. The inner loop walks backwards so takeAt does not shift indices still to be visited.
    // For example, A(5), B(7), C(5), D(5) give [A, D, C] and [B].
    QList<DeviceItem *> remaining = devices;
    while (!remaining.isEmpty()) {
        DeviceItem *first = remaining.takeFirst();
        QList<DeviceItem *> members{first};
        for (int i = remaining.size() - 1; i >= 0; --i)
            if (remaining.at(i)->deviceType() == first->deviceType())
                members << remaining.takeAt(i);
        Group group;
        // Every group shares the same header and firmware, so the label takes the type name from
        // the header but the hardware major and firmware version from the group's first device.
        group.text = deviceTypeName(header.deviceType) + QLatin1Char(' ') + DockText::tr("hw ")
                     + QString::number(first->hardwareVersion().majorVersion()) + QLatin1Char(' ') + DockText::tr("fw ")
                     + versionToString(first->firmwareVersion());
        group.header = header;
        group.firmware = firmware;
        group.devices = guarded(members);
        m_groups << group;
        // An empty device list adds no group and leaves summaryPending as it was.
        summaryPending = true;
        emit groupAdded(m_groups.size() - 1);
    }
}

void FirmwareBatchRun::recordResult(int index, DeviceItem *device, bool success)
{
    Group &group = m_groups[index];
    // The group's state follows the latest result even when that result is not counted below.
    group.state = success ? Group::LastSucceeded : Group::LastFailed;
    // A device outside the group, or already counted, changes no count.
    const int number = device ? device->deviceId() : -1;
    // Only a device's first result counts. For example, a device that fails and then succeeds
    // stays in failed. A null device, given id -1, changes no count, yet deviceResult is still
    // emitted with it.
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
    // Does nothing unless a run is active.
    if (!isRunning())
        return;
    const pVORL image = currentImage();
    // Each current device is marked failed in every group that holds it and has the same image
    // pointer. Devices that already have a result keep it, because recordResult counts only first
    // results.
    for (DeviceItem *device : currentDevices())
        for (int i = 0; i < m_groups.size(); ++i)
            if (m_groups.at(i).firmware == image && m_groups.at(i).contains(device->deviceId()))
                recordResult(i, device, false);
}
