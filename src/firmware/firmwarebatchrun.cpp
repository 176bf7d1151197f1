/*
 * Drives a firmware batch from the user's request to its end. It joins the plan, the groups that
 * update devices, the master side that uploads into the master and confirms images, and the
 * summary. Each device image is uploaded, confirmed by the master's stored header, and then its
 * devices are updated. The groups' updateEnded leads to continueBatch, which takes the next entry,
 * then the master's own images one after another, then finishBatch. A stop, an upload failure, a
 * missing confirmation or the master's loss ends the batch through dropBatch, and checkIdle
 * refuses a new request while anything still runs.
 */
#include "firmwarebatchrun.h"

#include "deviceitem.h"
#include "firmwarebatchtext.h"
#include "firmwarematching.h"
#include "hubroitem.h"
#include "notices.h"
#include "versiontext.h"

#include <QDebug>

// The batch's order: the requests, the device images in order, each group's
// update, the master's images after them, and what ends the batch.

namespace {

// The device's address as text, for logs and notices.
QString addressText(const DeviceItem *device)
{
    return device->data(DeviceRole::AddressText).toString();
}

} // namespace

FirmwareBatchRun::FirmwareBatchRun(QObject *parent) : QObject(parent)
{
    // The end of each group's update moves the batch to its next entry.
    connect(&m_groups, &FirmwareBatchGroups::updateEnded, this, &FirmwareBatchRun::continueBatch);

    connect(&m_masterSide, &FirmwareBatchMaster::uploadStarted, this, [this] {
        // A new upload clears an earlier stop, so finishBatch will not call this run stopped.
        m_stopRequested = false;
        if (m_summary.masterStage() == FirmwareBatchSummary::MasterNext)
            m_summary.setMasterStage(FirmwareBatchSummary::MasterUploading);
    });
    connect(&m_masterSide, &FirmwareBatchMaster::imageInMaster, this, &FirmwareBatchRun::afterUpload);
    connect(&m_masterSide, &FirmwareBatchMaster::uploadRefused, this, &FirmwareBatchRun::afterUploadError);
    // A cut upload fails the current entry and ends the batch; no later image goes up.
    connect(&m_masterSide, &FirmwareBatchMaster::uploadLost, this, [this] {
        m_groups.markEntryFailed();
        m_summary.summarize(DockText::tr("The batch ended: the upload was cut."));
        dropBatch();
    });
    // The user's stop of an upload forgets the plan's entries and the groups.
    connect(&m_masterSide, &FirmwareBatchMaster::uploadStopped, this, &FirmwareBatchRun::clearGroups);
    // No upload without the backup: the batch ends.
    connect(&m_masterSide, &FirmwareBatchMaster::notUploaded, this, [this] {
        dropBatch();
        m_controls.uploadIdle();
    });
    // The offline image goes up like any other image, through nextFirmware.
    connect(&m_masterSide, &FirmwareBatchMaster::offlineImageWanted, this, &FirmwareBatchRun::nextFirmware);
    // Only an image of the running batch is awaited: the batch goes on or ends.
    connect(&m_masterSide, &FirmwareBatchMaster::imageConfirmed, this,
            [this](const HUBRO32BootSectionHeader_t &stored) {
                // A confirmation arriving after the batch ended is ignored.
                if (!isRunning())
                    return;
                m_masterSide.setStoredHeader(stored);
                resumeBatch();
            });
    connect(&m_masterSide, &FirmwareBatchMaster::imageNotConfirmed, this, [this](const pVORL &image) {
        if (isRunning())
            imageNotConfirmedEnd(image);
    });

    // Each attachToUpdate restarts this single-shot timer, so only the last address given is
    // attached.
    m_attachTimer.setSingleShot(true);
    connect(&m_attachTimer, &QTimer::timeout, this, &FirmwareBatchRun::attachNow);
    // The next master image a while after the last, unless the batch ended meanwhile.
    m_nextImageTimer.setSingleShot(true);
    connect(&m_nextImageTimer, &QTimer::timeout, this, [this] {
        // The batch may have been dropped during the delay; drop empties the master images.
        if (!m_plan.hasMasterImages())
            return;
        const pVORL image = m_plan.takeMasterImage();
        // The current header names the image before its upload starts.
        m_scope.setCurrentHeader(image->fileHeader());
        m_masterSide.upload(image);
    });
    m_recheckTimer.setSingleShot(true);
    connect(&m_recheckTimer, &QTimer::timeout, this, [this] {
        HubroItem *master = m_scope.master();
        // The master's headers are read again only once nothing uploads or updates.
        if (!isUploading() && !isUpdating() && master)
            master->readUploadedFirmwareHeaders();
    });
}

// ---------------------------------------------------------------- requests

void FirmwareBatchRun::defaultUpdate(const FirmwareMap &map, bool fastMode)
{
    // An empty map changes nothing: no summary, control or plan is touched.
    if (map.isEmpty()) {
        Notices::tell(QMessageBox::Information, DockText::tr("There is no selected firmwares."),
                      DockText::tr("Firmware upload"));
        return;
    }
    // Checked before anything is cleared, so a running batch stays intact.
    if (!checkIdle())
        return;
    m_summary.clear();
    // The upload control stays off while planning may still be asking questions.
    m_controls.change([](Controls &c) { c.upload = false; });
    qDebug().noquote() << QStringLiteral("Default update of %1 firmwares").arg(map.size());
    clearGroups();
    // startPlanned runs once planning ends, possibly after low-battery answers, and never if the
    // batch is dropped first.
    m_plan.plan(map, [this, fastMode] { startPlanned(fastMode); });
}

void FirmwareBatchRun::startPlanned(bool fastMode)
{
    const QList<FirmwareBatchPlan::Entry> &planned = m_plan.entries();
    // No device entry survived: only master images, if any, remain to upload.
    if (planned.isEmpty()) {
        if (!m_plan.hasMasterImages()) {
            // Every device left out: nothing runs.
            m_controls.uploadIdle();
            return;
        }
        // The moment is kept so that, after the step delay, master uploads start only when
        // notDoneReason finds no reason against them.
        const FirmwareBatchScope::Asked asked = m_scope.now();
        QTimer::singleShot(m_scope.delays().step, this, [this, asked] {
            if (!m_scope.notDoneReason(asked).isEmpty())
                return;
            m_masterSide.prepareMasterUploads();
            uploadMasterFirmware();
        });
        return;
    }
    // One group per planned entry, in the plan's order.
    for (const FirmwareBatchPlan::Entry &entry : planned)
        m_groups.make(entry.liveDevices(), entry.firmware->fileHeader(), entry.firmware);
    m_groups.setFastMode(fastMode);
    QString names = QStringLiteral("Devices for update: ");
    // Only the first entry's devices are logged.
    for (const DeviceItem *device : planned.first().liveDevices())
        names += QStringLiteral("%1 %2 (%3) ")
                     .arg(addressText(device), device->itemTypeName())
                     .arg(device->serialNumber());
    qDebug().noquote() << names;
    // The batch can be dropped during the delay; planning left the first entry current.
    QTimer::singleShot(m_scope.delays().step, this, [this] {
        if (!isRunning())
            return;
        // Automatic update is switched off before the first device image goes up.
        m_masterSide.setAutoUpdate(false);
        nextFirmware(m_plan.currentImage());
    });
}

void FirmwareBatchRun::internalUpdate(const QList<DeviceItem *> &devices, bool fastMode)
{
    if (!checkIdle())
        return;
    // A new epoch: questions still open from an earlier batch no longer act.
    m_scope.newBatch();
    m_summary.clear();
    startInternalUpdate(devices, fastMode);
}

void FirmwareBatchRun::startInternalUpdate(const QList<DeviceItem *> &devices, bool fastMode)
{
    clearGroups();
    m_controls.change([](Controls &c) { c.upload = false; });
    // The group takes only devices whose type byte equals the master's stored image's type, with
    // the current header and no image of its own; update still receives every device passed.
    QList<DeviceItem *> ofType;
    for (DeviceItem *device : devices)
        if ((device->deviceType() & 0xFF) == m_masterSide.storedHeader().deviceType)
            ofType << device;
    m_groups.make(ofType, m_scope.currentHeader(), pVORL());
    m_groups.setFastMode(fastMode);
    m_groups.update(devices);
}

void FirmwareBatchRun::offlineUpdate(const pVORL &firmware)
{
    if (!checkIdle())
        return;
    m_scope.newBatch();
    m_summary.clear();
    qDebug() << "Offline updating init";
    clearGroups();
    m_masterSide.offlineUpdate(firmware);
}

void FirmwareBatchRun::nextFirmware(const pVORL &firmware)
{
    // A null image is logged and nothing is uploaded.
    if (!firmware) {
        qCritical() << "Nullptr firmware in UpdateStatusDock::nextFirmware";
        return;
    }
    if (!isRunning()) {
        // Outside a batch with automatic update on, the image goes up with no group of its own.
        if (m_masterSide.isAutoUpdateOn()) {
            clearGroups();
        } else {
            for (DeviceItem *device : m_scope.availableDevices()) {
                // A device matches only when both its type byte and its hardware major version
                // equal the image's.
                if ((device->deviceType() & 0xFF) != firmware->deviceType()
                    || device->hardwareVersion().majorVersion() != firmware->hardwareVersion().majorVersion())
                    continue;
                clearGroups();
                m_plan.addEntry(firmware, device);
                m_groups.make({device}, firmware->fileHeader(), firmware);
            }
            // Past the last entry: no batch runs.
            m_plan.passAll();
        }
    }
    // Set before the upload, so runningWork and later group updates name this image.
    m_scope.setCurrentHeader(firmware->fileHeader());
    m_masterSide.upload(firmware);
}

void FirmwareBatchRun::attachToUpdate(int address)
{
    m_attachAddress = address;
    m_controls.change([](Controls &c) { c.uploadGroup = false; });
    // The attach waits for the attach delay; attachNow does the work.
    m_attachTimer.start(m_scope.delays().attach);
}

void FirmwareBatchRun::attachNow()
{
    qDebug() << "UpdateStatusDock::attachToUpdate()";
    for (DeviceItem *device : m_scope.availableDevices()) {
        if (device->deviceId() != m_attachAddress)
            continue;
        // A device with this id makes the master's stored image current and gets an internal
        // update in the groups' present mode.
        m_masterSide.useStoredImage();
        startInternalUpdate({device}, m_groups.fastMode());
    }
    // The groups attach to the address whether or not a device matched.
    m_groups.attach(m_attachAddress);
}

void FirmwareBatchRun::stopUpload()
{
    // Set before dropBatch so the summary and finishBatch report a stop.
    m_stopRequested = true;
    m_summary.summarize(DockText::tr("Update stopped."));
    // The stop ends the batch: its master images are not uploaded later.
    dropBatch();
    m_masterSide.stopUpload();
    // After the recheck delay the master's headers are read again, if nothing is running.
    m_recheckTimer.start(m_scope.delays().recheck);
}

void FirmwareBatchRun::requestStop()
{
    m_stopRequested = true;
    stopUpdate();
}

void FirmwareBatchRun::stopUpdate()
{
    // Groups the batch had not reached say so too.
    m_groups.stop(isRunning());
    m_summary.summarize(DockText::tr("Update stopped."));
    // The stop ends the batch: no group, image or master upload follows.
    dropBatch();
    m_groups.cancelQueue();
    // Devices still waiting when the update stopped are named to the user, one address per line.
    const QList<DeviceItem *> deferred = m_groups.takeDeferred();
    if (deferred.isEmpty())
        return;
    QStringList lines;
    for (const DeviceItem *device : deferred)
        lines << QStringLiteral("(%1)").arg(addressText(device));
    Notices::tell(QMessageBox::Warning, DockText::tr("Not updated NILVO(s):\n%1").arg(lines.join(QLatin1Char('\n'))),
                  DockText::tr("Updating stop"));
}

void FirmwareBatchRun::checkIfUpdateRequired()
{
    // An image about to go up (its backup being made) counts as uploading:
    // the master's header read here would take the image's place.
    const bool busy = m_groups.isUpdateBusy();
    // Any running work turns the upload control off instead of reading the master's header.
    if (busy || isUpdating() || isUploading() || m_masterSide.isAboutToUpload()) {
        if (busy)
            qDebug() << "Update manager is busy. Update check canceled";
        else if (isUpdating())
            qDebug() << "Updating in progress. Update check canceled";
        else
            qDebug() << "Uploading in progress. Update check canceled";
        m_controls.change([](Controls &c) { c.upload = false; });
        return;
    }
    HubroItem *master = m_scope.master();
    if (!master)
        return;
    const HUBRO32BootSectionHeader_t header = master->firmwareDates();
    // A type and hardware version of zero mean the master holds no image: the stored header goes
    // back to all zero.
    if (header.deviceType == 0 && header.hardwareVersion == 0) {
        m_masterSide.setStoredHeader(HUBRO32BootSectionHeader_t());
        return;
    }
    // A type above this value leaves the stored header unchanged and resumes nothing.
    if (header.deviceType > 73)
        return;
    m_masterSide.setStoredHeader(header);
    // An image uploaded for the batch is confirmed by the header read first.
    if (m_masterSide.isAwaitingConfirmation())
        return;
    // With no confirmation pending, a read header lets a running batch update its current devices.
    resumeBatch();
}

void FirmwareBatchRun::forget()
{
    // A question still open about this connection no longer acts.
    m_scope.connectionGone();
    // Marked before dropBatch, which leaves the current group.
    m_groups.markCurrentStopped();
    m_summary.summarize(DockText::tr("The batch ended: the master went away."));
    dropBatch();
    m_attachTimer.stop();
    m_nextImageTimer.stop();
    m_groups.forget();
    // Its devices go with it.
    m_masterSide.forgetStoredHeader();
    m_scope.setAvailableDevices({});
}

// ---------------------------------------------------------------- what runs

QString FirmwareBatchRun::runningWork() const
{
    // Checks run from most to least specific; the first that holds gives the text, and an empty
    // text means idle.
    if (isUploading() && m_masterSide.uploadingImage())
        return DockText::tr("The firmware %1 is being uploaded to the master.")
            .arg(firmwareImageText(m_masterSide.uploadingImage()));
    if (isUploading() || m_masterSide.isAboutToUpload())
        return DockText::tr("A firmware is being uploaded to the master.");
    if (isUpdating() || m_groups.isUpdateBusy())
        return DockText::tr("Devices are being updated with the firmware %1.")
            .arg(firmwareHeaderText(m_scope.currentHeader()));
    if (isRunning())
        return DockText::tr("A batch update is running: the firmware %1 is next.")
            .arg(firmwareImageText(m_plan.currentImage()));
    if (m_plan.hasMasterImages())
        return DockText::tr("A batch update is running: the master's firmware %1 is next.")
            .arg(firmwareImageText(m_plan.nextMasterImage()));
    if (isPlanning())
        return DockText::tr("A batch update is being prepared: a question about it waits for an answer.");
    return QString();
}

bool FirmwareBatchRun::checkIdle()
{
    const QString running = runningWork();
    if (running.isEmpty())
        return true;
    qWarning().noquote() << QStringLiteral("Update refused: ") + running;
    Notices::tell(QMessageBox::Warning, running, DockText::tr("Firmware update is running"),
                  DockText::tr("Wait until it ends, or stop it, before starting another upload or update."));
    return false;
}

// ---------------------------------------------------------------- the batch's order

void FirmwareBatchRun::clearGroups()
{
    // Forgets the plan's entries and every group; master images and the stop flag stay.
    m_plan.clear();
    m_groups.clear();
}

void FirmwareBatchRun::continueBatch()
{
    // The next entry with an image and live devices goes up; advance skips entries whose devices
    // all went.
    if (isRunning() && m_plan.advance()) {
        nextFirmware(m_plan.currentImage());
        return;
    }
    if (m_plan.hasMasterImages()) {
        // Passing all entries makes isRunning() false, so confirmations and header reads for
        // device images no longer act.
        m_plan.passAll();
        uploadMasterFirmware();
        return;
    }
    finishBatch();
}

void FirmwareBatchRun::finishBatch()
{
    // Logged only when device entries were planned; the summary is written either way.
    if (!m_plan.entries().isEmpty())
        qDebug() << (m_stopRequested ? "Update stopped" : "Update complite");
    m_summary.summarize(m_stopRequested ? DockText::tr("Update stopped.") : DockText::tr("Update finished."));
    m_plan.passAll();
    if (HubroItem *master = m_scope.master())
        master->sendDeviceUpdateEnd();
    m_controls.uploadIdle(true);
}

void FirmwareBatchRun::dropBatch()
{
    const FirmwareBatchSummary::MasterStage stage = m_summary.masterStage();
    // A master image still waiting or going up when the batch ends is marked as not uploaded.
    if (stage == FirmwareBatchSummary::MasterNext || stage == FirmwareBatchSummary::MasterUploading)
        m_summary.setMasterStage(FirmwareBatchSummary::MasterNotUploaded);
    m_plan.drop();
    m_masterSide.cancelConfirmation();
    m_nextImageTimer.stop();
    m_masterSide.forgetNextUpload();
    // The order matters little, but each step removes one way the batch could resume: plan,
    // confirmation wait, next-image timer, pending backup upload, current group.
    m_groups.leaveCurrent();
}

void FirmwareBatchRun::resumeBatch()
{
    // Nothing to resume once the batch has ended or passed its entries.
    if (!isRunning())
        return;
    const QList<DeviceItem *> devices = m_plan.currentDevices();
    if (devices.isEmpty()) {
        // Its devices went while the image was uploaded: on as after a group.
        continueBatch();
        return;
    }
    m_groups.update(devices);
}

void FirmwareBatchRun::uploadMasterFirmware()
{
    // Device work is recorded as done before the plan and groups are cleared for the master
    // images.
    m_summary.devicesDone();
    clearGroups();
    if (m_plan.hasMasterImages())
        m_masterSide.uploadMasterImage(m_plan.takeMasterImage());
}

void FirmwareBatchRun::afterUpload(bool ownImage)
{
    if (!ownImage) {
        // A device image: the stop control is offered once groups exist, and an earlier stop is
        // cleared.
        if (!groups().isEmpty()) {
            m_controls.change([](Controls &c) { c.stopUpdate = true; });
            m_stopRequested = false;
        }
        // The batch goes on once the master's header names this image.
        if (isRunning() && m_masterSide.uploadingImage())
            m_masterSide.awaitConfirmation(m_masterSide.uploadingImage());
        if (HubroItem *master = m_scope.master())
            master->readUploadedFirmwareHeaders();
        return;
    }
    // More master images follow: the next goes up after the next-image delay, not at once.
    if (m_plan.hasMasterImages()) {
        m_nextImageTimer.start(m_scope.delays().nextImage);
        return;
    }
    if (m_summary.masterStage() == FirmwareBatchSummary::MasterUploading)
        m_summary.setMasterStage(FirmwareBatchSummary::MasterUploaded);
    // For a kernel image the groups show it and uploads stay off until the restart.
    if (m_scope.currentHeader().deviceType == KernelType) {
        clearGroups();
        m_controls.change([](Controls &c) { c.upload = false; });
        m_groups.showKernelImage();
    }
    // Only after the last master image is the restart asked, telling whether several images were
    // planned.
    m_masterSide.askRestart(m_plan.severalMasterImages());
}

void FirmwareBatchRun::afterUploadError(const QString &error, bool corrupt)
{
    // The failed entry is marked first, then updating ends and the controls go idle before any
    // next upload can set them.
    m_groups.markEntryFailed();
    // Idle first: going on starts the next upload, whose controls must stay.
    m_groups.endUpdating();
    m_controls.uploadIdle();
    // The batch ends here: a later header read resumes nothing of it.
    const auto end = [this, error] {
        m_summary.summarize(DockText::tr("The batch ended: %1.").arg(error));
        dropBatch();
    };
    // Only a corrupt image with another entry after it leaves a choice; every other failure ends
    // the batch.
    if (!corrupt || !m_plan.hasNextEntry()) {
        end();
        return;
    }
    // The batch waits for the answer; the next image goes up only while the
    // master and this batch are still there.
    const UiSeams::MessageBoxRequest question = Notices::question(
        UiSeams::MessageBoxRequest::WarningQuestion,
        DockText::tr("Warning! Uploaded firmware is corrupt, uploading stopped.\nDo you want to proceed?"), QString(),
        DockText::tr("Upload error"), QMessageBox::Yes | QMessageBox::No);
    m_scope.ask(this, question, QMessageBox::Yes, DockText::tr("The next firmware was not uploaded."),
                [this, end](int answer) {
                    // Yes goes on only if advance finds an entry with live devices; otherwise the
                    // batch ends as well.
                    if (answer == QMessageBox::Yes && m_plan.advance()) {
                        nextFirmware(m_plan.currentImage());
                        return;
                    }
                    end();
                });
}

void FirmwareBatchRun::imageNotConfirmedEnd(const pVORL &image)
{
    const QString headline
        = DockText::tr("The master did not confirm the uploaded image %1: no device was updated with it.")
              .arg(firmwareImageText(image));
    m_groups.markEntryFailed();
    QStringList lines;
    // The summary's first line is dropped from the details, because the headline already says it;
    // when nothing is summarized the details stay empty.
    if (m_summary.summarize(headline)) {
        lines = m_summary.text().split(QLatin1Char('\n'));
        lines.removeFirst();
    }
    dropBatch();
    m_groups.endUpdating();
    // The stop control goes off and the controls go idle before the user is told.
    m_controls.change([](Controls &c) { c.stopUpdate = false; });
    m_controls.uploadIdle();
    Notices::tell(QMessageBox::Warning, headline, DockText::tr("Device update"), lines.join(QLatin1Char('\n')));
}
