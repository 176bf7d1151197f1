/*
 * Runs the master's side of a firmware batch and reacts to what the upload manager reports. The
 * master stage starts by setting the upload manager's waiting or auto-update mode, then takes the
 * master images one at a time. For some image and master types it first saves the master's
 * configuration to a backup file. Each upload checks the link before it starts. Reports arrive as
 * started, progress, status, error and finished, and keep the shared flags uploading, updating,
 * nextUpload and stopRequested in step. A finished upload either waits a delay and sends the next
 * master image, waits for the master's header to confirm a radio-device image, or asks whether to
 * restart.
 */
#include "firmwarebatchrun.h"

#include "configurationsave.h"
#include "deviceitem.h"
#include "firmwarebatchtext.h"
#include "firmwarematching.h"
#include "firmwareuploadmanager.h"
#include "hubroitem.h"
#include "notices.h"
#include "settings.h"
#include "updatemanager.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

// The batch run's master stage and upload half: the master's own images
// after the groups (with the configuration saved first where needed), what
// the upload manager reports, and the master's stored image.

namespace {

// Picks the text by the error's integer value, so value 5 gives the sixth text. Any value below 0
// or above 5 gives an empty string, and the message built from it then has nothing after "Upload
// failed: ".
QString uploadErrorText(FirmwareUploadManager::uploadError_t error)
{
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("UpdateStatusDock", "Failed to erase flash memory"),
        QT_TRANSLATE_NOOP("UpdateStatusDock", "Memory check failed"),
        QT_TRANSLATE_NOOP("UpdateStatusDock", "Failed to write firmware to flash memory"),
        QT_TRANSLATE_NOOP("UpdateStatusDock", "Firmware check failed"),
        QT_TRANSLATE_NOOP("UpdateStatusDock", "General failure"),
        QT_TRANSLATE_NOOP("UpdateStatusDock", "Uploaded firmware is corrupt"),
    };
    const int index = int(error);
    return index >= 0 && index < 6 ? DockText::tr(texts[index]) : QString();
}

} // namespace

// The upload manager's mode must be set before the first master image goes up, because
// uploadMasterFirmware may start that upload straight away.
void FirmwareBatchRun::startMasterBatch()
{
    prepareMasterUploads();
    uploadMasterFirmware();
}

void FirmwareBatchRun::uploadMasterFirmware()
{
    // The stage becomes MasterNext only when summarize returns true.
    if (summarize(DockText::tr("Radio devices done; the master's firmware is uploaded next.")))
        masterStage = MasterNext;
    // The groups of the radio-device stage are cleared before any master image, including when
    // none is left.
    clearGroups();
    if (!hasMasterImages())
        return;
    // nextUpload holds the image from here until handleUploadStarted resets it, so
    // checkIfUpdateRequired treats a backup in progress as an upload.
    const pVORL image = takeMasterImage();
    nextUpload = image;
    // Status texts and the finish handling read m_currentFirmwareInfo, so it must name this image
    // before the upload or backup starts.
    m_currentFirmwareInfo = image->fileHeader();
    if (needsBackup(image)) {
        backupThenUpload(image);
        return;
    }
    qDebug() << "uploadManager->upload(vorl);";
    upload(image);
}

// ---------------------------------------------------------------- the master's stored image

void FirmwareBatchRun::setMasterHeader(const HUBRO32BootSectionHeader_t &header)
{
    // The header becomes both the master's and the current one and is always announced. A header
    // with buildTime 0 or deviceType 0 or 1 stops there, leaving the firmware size and idle state
    // unchanged.
    m_masterFirmwareInfo = header;
    m_currentFirmwareInfo = header;
    emit masterHeaderChanged(header);
    if (header.buildTime == 0 || header.deviceType == 0 || header.deviceType == 1)
        return;
    updateManager->setFirmwareSize(header.firmwareSize);
    uploadIdle();
}

void FirmwareBatchRun::checkIfUpdateRequired()
{
    // An image about to go up (its backup being made) counts as uploading:
    // the master's header read here would take the image's place.
    if (isUpdateBusy() || updating || uploading || nextUpload) {
        // Only the first busy cause is logged, checked in the order update manager, updating, then
        // uploading; a pending nextUpload is logged as uploading.
        if (isUpdateBusy())
            qDebug() << "Update manager is busy. Update check canceled";
        else if (updating)
            qDebug() << "Updating in progress. Update check canceled";
        else
            qDebug() << "Uploading in progress. Update check canceled";
        // While something is busy the upload control stays off, so a second upload cannot be asked
        // for.
        setControls([](Controls &c) { c.upload = false; });
        return;
    }
    if (!m_master)
        return;
    const HUBRO32BootSectionHeader_t header = m_master->firmwareDates();
    // A header with deviceType 0 and hardwareVersion 0 is stored as an all-empty header.
    // setMasterHeader then returns early because deviceType is 0, and the batch is not resumed.
    if (header.deviceType == 0 && header.hardwareVersion == 0) {
        setMasterHeader(HUBRO32BootSectionHeader_t());
        return;
    }
    // A deviceType above 73 is ignored: no header is stored and nothing resumes.
    if (header.deviceType > 73)
        return;
    setMasterHeader(header);
    // An image uploaded for the batch is confirmed by the header read first.
    if (isAwaitingConfirmation())
        return;
    resumeBatch();
}

// ---------------------------------------------------------------- the upload manager's reports

QString FirmwareBatchRun::uploadStatusText(FirmwareUploadTypes::uploadStatus_t status,
                                          const HUBRO32BootSectionHeader_t &header)
{
    // Any status not listed here gives an empty text.
    switch (status) {
    case FirmwareUploadTypes::Erasing:
        return DockText::tr("Busy erasing flash memory");
    case FirmwareUploadTypes::CheckingErase:
        return DockText::tr("Busy checking flash memory");
    case FirmwareUploadTypes::Writing:
        // The header is the one passed in; the callers pass m_currentFirmwareInfo, the image being
        // uploaded.
        return DockText::tr("Upload firmware %1 to device").arg(firmwareHeaderText(header));
    case FirmwareUploadTypes::Verifying:
        return DockText::tr("Checking uploaded firmware");
    case FirmwareUploadTypes::Finished:
        return DockText::tr("Upload finished");
    case FirmwareUploadTypes::Stopped:
        return DockText::tr("Upload stopped");
    }
    return QString();
}

// Resetting nextUpload hands the busy check over to the uploading flag set below.
void FirmwareBatchRun::handleUploadStarted(const pVORL &firmware)
{
    m_uploadingImage = firmware;
    nextUpload.reset();
    setControls([](Controls &c) {
        c.upload = false;
        c.stopUpload = true;
        c.stopUpdate = false;
    });
    uploading = true;
    stopRequested = false;
    // Only the first master image moves the stage from MasterNext to MasterUploading; later images
    // find it already there.
    if (masterStage == MasterNext)
        setMasterStage(MasterUploading);
    emit uploadStarted(firmware);
    qDebug().noquote() << QStringLiteral("Upload started. Firmware ") + firmwareImageText(firmware);
}

void FirmwareBatchRun::handleUploadProgress(unsigned progress)
{
    // Progress also sets uploading, so a run whose start report was missed still counts as
    // uploading.
    uploading = true;
    emit uploadProgress(progress);
}

void FirmwareBatchRun::handleUploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress)
{
    // A Stopped report when no upload runs is not logged, so a repeated stop leaves no extra line.
    if (!(status == FirmwareUploadTypes::Stopped && !uploading))
        qDebug().noquote() << QStringLiteral("Upload status %1: %2")
                                  .arg(uploadStatusText(status, m_currentFirmwareInfo))
                                  .arg(progress);
    emit uploadStatus(status, progress);
    const auto stopped = [this] {
        uploadIdle(true);
        uploading = false;
        clearGroups();
    };
    const bool autoUpdate = isAutoUpdateOn();
    // With auto-update on, a finished upload only turns off the stop control and returns before
    // the switch below.
    if (autoUpdate && status == FirmwareUploadTypes::Finished) {
        setControls([](Controls &c) { c.stopUpload = false; });
        qDebug() << "***?RESTART?***";
        return;
    }
    if (autoUpdate && status == FirmwareUploadTypes::Stopped) {
        // The single shot is tied to this object, so the delayed switch-off is dropped if the run
        // is destroyed within the second.
        QTimer::singleShot(1000, this, [this] { uploadManager->setAutoUpdate(false); });
        stopped();
        return;
    }
    switch (status) {
    case FirmwareUploadTypes::Erasing:
        setControls([](Controls &c) { c.stopUpload = true; });
        break;
    case FirmwareUploadTypes::Finished:
        setControls([](Controls &c) { c.stopUpload = false; });
        qDebug() << "***?RESTART?***";
        break;
    case FirmwareUploadTypes::Stopped:
        stopped();
        break;
    default:
        break;
    }
}

void FirmwareBatchRun::handleUploadError(FirmwareUploadManager::uploadError_t error)
{
    const QString text = uploadErrorText(error);
    const QString failure
        = DockText::tr("Upload failed: %1; the master may hold an incomplete image: upload again").arg(text);
    qCritical().noquote() << failure;
    emit uploadFailed(failure, false);
    // The entry is marked failed before the flags are cleared, so the failure belongs to the image
    // that was uploading.
    markCurrentEntryFailed();
    // Idle first: going on starts the next upload, whose controls must stay.
    updating = false;
    uploading = false;
    uploadIdle();
    // Only a verify error with a further entry asks whether to go on; every other error ends the
    // batch at once.
    if (error == FirmwareUploadManager::VerifyError && hasNextEntry()) {
        // The batch waits for the answer; the next image goes up only while
        // the master and this batch are still there.
        const UiSeams::MessageBoxRequest question = Notices::question(
            UiSeams::MessageBoxRequest::WarningQuestion,
            DockText::tr("Warning! Uploaded firmware is corrupt, uploading stopped.\nDo you want to proceed?"),
            QString(), DockText::tr("Upload error"), QMessageBox::Yes | QMessageBox::No);
        const QString notDone = DockText::tr("The next firmware was not uploaded.");
        askAbout(question, QMessageBox::Yes, notDone, [this, text](int answer) {
            // A Yes goes on only when advance() succeeds; a Yes with nothing to advance to ends
            // the batch like a No.
            if (answer == QMessageBox::Yes && advance()) {
                nextFirmware(currentImage());
                return;
            }
            endAfterUploadError(text);
        });
        return;
    }
    endAfterUploadError(text);
}

void FirmwareBatchRun::endAfterUploadError(const QString &error)
{
    // The batch ends here: a later header read resumes nothing of it.
    summarize(DockText::tr("The batch ended: %1.").arg(error));
    dropBatch();
}

void FirmwareBatchRun::uploadCut(const QString &reason)
{
    // A cut reported after the upload already ended is ignored, so the batch is not ended a second
    // time.
    if (uploading)
        endCut(reason);
}

void FirmwareBatchRun::linkGone()
{
    // Unlike uploadCut, this ends the batch even when no upload runs, for example when upload()
    // finds no link.
    endCut(DockText::tr("the link to the master has gone"));
    setControls([this](Controls &c) {
        c.uploadGroup = true;
        // Upload is offered again only while the master item still exists.
        c.upload = !m_master.isNull();
        c.stopUpload = false;
        c.stopUpdate = false;
    });
}

void FirmwareBatchRun::endCut(const QString &reason)
{
    // uploading is cleared before the failure is announced, so listeners see the upload as ended.
    uploading = false;
    const QString text
        = DockText::tr("Upload failed: %1; the master may hold an incomplete image: reconnect and upload again")
              .arg(reason);
    qCritical().noquote() << text;
    emit uploadFailed(text, true);
    markCurrentEntryFailed();
    summarize(DockText::tr("The batch ended: the upload was cut."));
    dropBatch();
}

void FirmwareBatchRun::resetUpload()
{
    // The cut is reported while uploading is still set, before the manager is reset and the flag
    // cleared; otherwise uploadCut would do nothing.
    uploadCut(DockText::tr("the upload was interrupted"));
    uploadManager->reset();
    uploadIdle();
    uploading = false;
}

void FirmwareBatchRun::askRestart(const QString &heading, const QString &question, const QString &text)
{
    // The device type is captured now because m_currentFirmwareInfo can change before the answer
    // arrives.
    const int type = m_currentFirmwareInfo.deviceType;
    const UiSeams::MessageBoxRequest request = Notices::question(UiSeams::MessageBoxRequest::User, text, question,
                                                                 heading, QMessageBox::Yes | QMessageBox::No);
    askAbout(request, QMessageBox::Yes, DockText::tr("The master was not restarted."), [this, type](int answer) {
        if (answer == QMessageBox::Yes) {
            // The master may have gone while the question waited, so both answers check it before
            // use.
            if (m_master)
                m_master->stopUploadTimer();
            emit restartAccepted(type);
        } else if (m_master) {
            m_master->readUploadedFirmwareHeaders();
        }
    });
}

void FirmwareBatchRun::handleUploadFinished()
{
    emit uploadFinished();
    uploadIdle();
    uploading = false;
    // With auto-update on there is no restart question; the headers are only read again.
    if (isAutoUpdateOn()) {
        if (m_master)
            m_master->readUploadedFirmwareHeaders();
        return;
    }
    const int type = m_currentFirmwareInfo.deviceType;
    // Types 0, 40 and 43 count as radio modules, and 1, 41, 44, 141 and KernelType count as core.
    // Anything else is a radio-device image uploaded for a group.
    const bool radioModule = type == 0 || type == 40 || type == 43;
    const bool core = type == 1 || type == 41 || type == 44 || type == 141 || type == KernelType;
    if (!radioModule && !core) {
        if (!m_groups.isEmpty()) {
            // With groups waiting, the update stop control turns on and an earlier stop request is
            // cleared.
            setControls([](Controls &c) { c.stopUpdate = true; });
            stopRequested = false;
        }
        // The batch goes on once the master's header names this image.
        if (isRunning() && m_uploadingImage)
            awaitConfirmation(m_uploadingImage);
        if (m_master)
            m_master->readUploadedFirmwareHeaders();
        return;
    }
    if (hasMasterImages()) {
        // More master images follow after the nextImage delay instead of asking to restart after
        // each one.
        nextImageTimer.start(m_delays.nextImage);
        return;
    }
    if (masterStage == MasterUploading)
        setMasterStage(MasterUploaded);
    QString heading;
    QString question;
    QString text = DockText::tr("Device needs to be restarted in order to install new firmware.");
    if (radioModule) {
        // Only the last master image reaches the question. With several images, both kinds are
        // named and the user is not told to answer No to upload the other.
        heading = severalMasterImages() ? DockText::tr("New core and radio firmwares uploaded")
                                        : DockText::tr("New radio firmware uploaded");
        question = severalMasterImages()
            ? DockText::tr("Restart now?")
            : DockText::tr("Restart now? Click \"No\" if you also want to upload new core firmware.");
    } else {
        // A kernel image counts as both core and radio, so its question never suggests another
        // upload.
        const bool both = severalMasterImages() || type == KernelType;
        heading
            = both ? DockText::tr("New core and radio firmwares uploaded") : DockText::tr("New core firmware uploaded");
        question = both ? DockText::tr("Restart now?")
                        : DockText::tr("Restart now? Click \"No\" if you also want to upload new radio firmware.");
    }
    if (type == KernelType) {
        heading = DockText::tr("Basic kernel software uploaded");
        text = DockText::tr("Basic kernel software is ready to install.") + QString(44, QLatin1Char(' '));
        clearGroups();
        setControls([](Controls &c) { c.upload = false; });
        // For a kernel image the flash item becomes the only group and is marked current. Its
        // update is started and at once stopped, so the group shows without running.
        DeviceItem *flashItem = m_master ? m_master->uploadedFirmwareInfo() : nullptr;
        if (flashItem) {
            makeGroups({flashItem}, m_currentFirmwareInfo, pVORL());
            if (!m_groups.isEmpty()) {
                m_currentGroup = 0;
                m_groups[0].state = Group::Current;
                emit groupCurrent(0);
            }
            m_fastMode = false;
            updateManager->update({flashItem}, m_currentFirmwareInfo);
            updateManager->stop();
        }
    }
    askRestart(heading, question, text);
}

void FirmwareBatchRun::prepareMasterUploads()
{
    // Only the low byte of the master's device type is compared; with no master it is -1, so
    // waitsForReady is false.
    const int masterType = m_master ? m_master->deviceType() & 0xFF : -1;
    // A type-0 master with hardware major version 6 waits for ready. A master whose firmware
    // version packs to 0 waits as well, whatever its type.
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
    // Example: a master type of 0x129 keeps 0x29, which is 41, so only images of type 41 or 44
    // need a backup. A type-0 or type-1 master needs one only for image type 1.
    const int masterType = m_master ? (m_master->deviceType() & 0xFF) : 0;
    if (masterType == 0 || masterType == 1)
        return type == 1;
    return type == 41 || type == 44;
}

void FirmwareBatchRun::backupThenUpload(const pVORL &firmware)
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // With no writable location the user is told, and the image goes up without a backup.
    if (location.isEmpty() || !QDir().mkpath(location)) {
        Notices::tell(QMessageBox::Critical, DockText::tr("Written location not found"),
                      DockText::tr("Save configuration"));
        upload(firmware);
        return;
    }
    QList<int> numbers;
    for (const DeviceItem *device : availableDevices())
        numbers << device->deviceId();
    qDebug().noquote() << QString::number(numbers.size()) + QStringLiteral(" devices will be saved in .conf");

    // A backup of an earlier update must not stand in for this one.
    const QString path = QDir::toNativeSeparators(location + QStringLiteral("/backup.conf"));
    // The old file and the settings naming it are removed before saving, so a failed save leaves
    // no backup recorded.
    QFile::remove(path);
    appSettings.remove(QLatin1String(SettingsKey::HasPassword));
    appSettings.remove(QLatin1String(SettingsKey::BackupPath));
    appSettings.remove(QLatin1String(SettingsKey::Serial));
    appSettings.sync();

    // The callback can run before saveMasterConfiguration returns. done records that, so a save
    // that did not start but already reported is not failed a second time.
    auto done = std::make_shared<bool>(false);
    const QPointer<HubroItem> master = m_master;
    const Asked asked = askedNow();
    const bool started = saveMasterConfiguration(
        m_master, numbers, [this] { return availableDevices(); }, path, this,
        [this, done, firmware, path, master, asked](const ConfigurationSaveResult &result) {
            *done = true;
            emit backupEnded();
            // The batch ended, or the master went, while the backup was made.
            const QString reason = notDoneReason(asked);
            // An answer given after the batch ended or the master went only says that the firmware
            // was not uploaded.
            if (!reason.isEmpty()) {
                tellNotDone(DockText::tr("The firmware was not uploaded."), reason);
                return;
            }
            if (result.outcome != ConfigurationSaveResult::Saved || !master) {
                onBackupFailed(firmware);
                return;
            }
            // The settings name the backup only after it was saved, together with the master's
            // password state and serial number.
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
    // Dropping the batch before going idle means no further image or group follows the refusal.
    const auto endBatch = [this] {
        // No upload without the backup: the batch ends.
        dropBatch();
        uploadIdle();
    };
    const QString notDone = DockText::tr("The firmware was not uploaded.");
    // With the master gone there is no question: the user is told why, and the batch ends.
    if (!m_master) {
        tellNotDone(notDone, masterGoneText());
        endBatch();
        return;
    }
    const UiSeams::MessageBoxRequest question = Notices::question(
        UiSeams::MessageBoxRequest::User, DockText::tr("Configuration backup failed."),
        DockText::tr("Upload the firmware without a backup?"), DockText::tr("Save configuration"),
        QMessageBox::Yes | QMessageBox::No);
    askAbout(question, QMessageBox::Yes, notDone, [this, firmware, endBatch](int answer) {
        if (answer != QMessageBox::Yes) {
            endBatch();
            return;
        }
        qDebug() << "uploadManager->upload(vorl);";
        upload(firmware);
    });
}

void FirmwareBatchRun::upload(const pVORL &firmware)
{
    // The line length is set before each upload, because the connection kind can differ between
    // uploads.
    uploadManager->setMaxLineLength(FirmwareUploadManager::maxLineLengthFor(m_connectionKind));
    // Into no link the upload would wait for ever.
    if (!uploadManager->hasLink()) {
        qWarning().noquote() << QStringLiteral("No link to the master: the firmware upload is not started");
        linkGone();
        return;
    }
    uploadManager->upload(firmware);
}

bool FirmwareBatchRun::isAutoUpdateOn() const
{
    return uploadManager->isAutoUpdateOn();
}
