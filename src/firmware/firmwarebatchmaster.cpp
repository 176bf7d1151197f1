/*
 * Uploads a firmware image into the master through the process-wide upload manager and keeps the
 * upload half's state (stage, outcome, status, percent, failure text), which the window reads
 * through uploadHalf(). Some images first back up the master's configuration, and after an upload
 * the user is asked to restart. awaitConfirmation and headersRead then compare the master's stored
 * header with the sent image, and a single-shot timer reports when no answer came. The manager's
 * reports arrive in the handle* slots, while masterUpdating, masterUpdateProgress and
 * masterUpdateFailed record the master's own installation, shown only when no upload of ours runs.
 * m_uploading marks our upload from its start or progress report until it finishes, stops, fails
 * or is cut.
 */
#include "firmwarebatchmaster.h"

#include "configurationsave.h"
#include "deviceitem.h"
#include "firmwarebatchcontrols.h"
#include "firmwarebatchscope.h"
#include "firmwarebatchtext.h"
#include "firmwarematching.h"
#include "hubroitem.h"
#include "notices.h"
#include "settings.h"
#include "updatemanager.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace {

// Maps an error value to its translated text by position in the table; a value outside the six
// entries gives an empty string.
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

// The master's radio part and its core: their images are installed by a restart.
bool isRadioModuleImage(int type)
{
    return type == 0 || type == 40 || type == 43;
}

bool isCoreImage(int type)
{
    // KernelType counts here too, so handleUploadFinished treats it as an image installed by a
    // restart.
    return type == 1 || type == 41 || type == 44 || type == 141 || type == KernelType;
}

} // namespace

FirmwareBatchMaster::FirmwareBatchMaster(FirmwareBatchScope &scope, FirmwareBatchControls &controls, QObject *parent)
    : QObject(parent), m_scope(scope), m_controls(controls), m_uploadManager(FirmwareUploadManager::instance())
{
    // A cut link counts only while our upload runs.
    connect(m_uploadManager, &FirmwareUploadManager::uploadStarted, this, &FirmwareBatchMaster::handleUploadStarted);
    connect(m_uploadManager, &FirmwareUploadManager::uploadProgress, this, &FirmwareBatchMaster::handleUploadProgress);
    connect(m_uploadManager, &FirmwareUploadManager::uploadStatus, this, &FirmwareBatchMaster::handleUploadStatus);
    connect(m_uploadManager, &FirmwareUploadManager::uploadFinished, this, &FirmwareBatchMaster::handleUploadFinished);
    connect(m_uploadManager, &FirmwareUploadManager::uploadError, this, &FirmwareBatchMaster::handleUploadError);
    connect(m_uploadManager, &FirmwareUploadManager::uploadCut, this, [this] {
        if (m_uploading)
            linkGone();
    });
    // The master took the offline update: its image goes up.
    connect(m_uploadManager, &FirmwareUploadManager::autoUpdateSwitchOn, this,
            [this] { emit offlineImageWanted(m_offlineFirmware); });

    m_confirmTimer.setSingleShot(true);
    // The awaited image is cleared before the signal, so a later header read finds nothing to
    // confirm.
    connect(&m_confirmTimer, &QTimer::timeout, this, [this] {
        const pVORL image = m_awaiting;
        m_awaiting.reset();
        if (image)
            emit imageNotConfirmed(image);
    });
}

void FirmwareBatchMaster::setMaster(HubroItem *master)
{
    HubroItem *old = m_scope.master();
    // The header-read connection moves from the old master to the new; UniqueConnection keeps a
    // repeated call with the same master from connecting twice.
    if (old && old != master)
        disconnect(old, &HubroItem::firmwareHeadersUpdated, this, nullptr);
    m_scope.setMaster(master);
    // A null master is stored in the scope and leaves the upload half unchanged.
    if (!master)
        return;
    connect(master, &HubroItem::firmwareHeadersUpdated, this,
            [this] {
                if (isAwaitingConfirmation() && m_scope.master())
                    headersRead(m_scope.master()->firmwareDates());
            },
            Qt::UniqueConnection);
    m_masterHeld = true;
    m_masterFailure = false;
    if (m_half.stage == UploadHalf::MasterUpdating && m_half.status == FirmwareUploadTypes::Finished) {
        // Read back after installing its own firmware: that is what ended last.
        m_half.outcome = UploadHalf::Finished;
        m_half.offline = false;
        m_half.percent = 100;
    } else if (!m_uploading && m_half.outcome == UploadHalf::Failed) {
        // A master connected anew: the failure on the last connection is told no longer.
        m_half.outcome = UploadHalf::NoOutcome;
        m_half.percent = 0;
    }
    // Whatever happened, the half is idle with the new master and the window is told.
    m_half.stage = UploadHalf::Idle;
    emit uploadHalfChanged();
}

// ---------------------------------------------------------------- uploads

void FirmwareBatchMaster::upload(const pVORL &firmware)
{
    // The line length is set for the current connection kind before each upload.
    m_uploadManager->setMaxLineLength(FirmwareUploadManager::maxLineLengthFor(m_connectionKind));
    // Into no link the upload would wait for ever.
    if (!m_uploadManager->hasLink()) {
        qWarning().noquote() << QStringLiteral("No link to the master: the firmware upload is not started");
        linkGone();
        return;
    }
    m_uploadManager->upload(firmware);
}

void FirmwareBatchMaster::uploadMasterImageNow(const pVORL &image)
{
    qDebug().noquote() << QStringLiteral("uploadManager->upload(vorl);");
    upload(image);
}

void FirmwareBatchMaster::uploadMasterImage(const pVORL &image)
{
    // The header becomes current before the backup check, so the backup and the later restart
    // question see this image's type; the image must not be null.
    m_nextUpload = image;
    m_scope.setCurrentHeader(image->fileHeader());
    if (needsBackup(image)) {
        backupThenUpload(image);
        return;
    }
    uploadMasterImageNow(image);
}

void FirmwareBatchMaster::uploadCut(const QString &reason)
{
    // Does nothing unless our upload runs.
    if (m_uploading)
        endCut(reason);
}

void FirmwareBatchMaster::linkGone()
{
    // After the cut is reported, the upload half opens again; the upload is offered only if a
    // master is still known, and stop-update is hidden.
    endCut(DockText::tr("the link to the master has gone"));
    const bool master = m_scope.master() != nullptr;
    m_controls.change([master](FirmwareBatchControls::State &c) {
        c.uploadGroup = true;
        c.upload = master;
        c.stopUpdate = false;
    });
}

void FirmwareBatchMaster::endCut(const QString &reason)
{
    // Ends our upload as failed with the reason; uploadFailed gets true here and false from
    // handleUploadError, and uploadLost comes after the half's change.
    m_uploading = false;
    m_masterFailure = false;
    const QString text
        = DockText::tr("Upload failed: %1; the master may hold an incomplete image: reconnect and upload again")
              .arg(reason);
    qCritical().noquote() << text;
    m_half.outcome = UploadHalf::Failed;
    m_half.failure = text;
    emit uploadFailed(text, true);
    emit uploadHalfChanged();
    emit uploadLost();
}

void FirmwareBatchMaster::resetUpload()
{
    // A cut is reported only if an upload ran; clearOutcome then keeps a Failed outcome, so the
    // cut's text stays shown while a new upload is offered.
    uploadCut(DockText::tr("the upload was interrupted"));
    m_uploadManager->reset();
    m_controls.uploadIdle();
    m_uploading = false;
    clearOutcome();
}

void FirmwareBatchMaster::stopUpload()
{
    // Only the manager is reset; the half and the controls are not touched here.
    m_uploadManager->reset();
}

void FirmwareBatchMaster::offlineUpdate(const pVORL &firmware)
{
    // Kept for autoUpdateSwitchOn, which asks for this image; auto update is switched on after the
    // scope's step delay.
    m_offlineFirmware = firmware;
    QTimer::singleShot(m_scope.delays().step, this, [this] { m_uploadManager->setAutoUpdate(true); });
}

void FirmwareBatchMaster::setAutoUpdate(bool on)
{
    m_uploadManager->setAutoUpdate(on);
}

bool FirmwareBatchMaster::isAutoUpdateOn() const
{
    return m_uploadManager->isAutoUpdateOn();
}

void FirmwareBatchMaster::prepareMasterUploads()
{
    HubroItem *master = m_scope.master();
    const int masterType = master ? master->deviceType() & 0xFF : -1;
    // E.g. a type-0 master with hardware major 6, or any master whose firmware version packs to
    // zero, makes the manager wait for ready; any other master, or none, switches auto update off.
    const bool waitsForReady
        = master
          && ((masterType == 0 && master->hardwareVersion().majorVersion() < 7)
              || packedVersion(master->firmwareVersion()) == 0);
    if (waitsForReady)
        m_uploadManager->setWaitForReady(true);
    else
        m_uploadManager->setAutoUpdate(false);
}

bool FirmwareBatchMaster::needsBackup(const pVORL &image) const
{
    // A null image needs none and KernelType always does. Otherwise a master of type 0 or 1 (or no
    // master, counted as 0) needs it only for type 1; any other master for types 41 and 44.
    if (!image)
        return false;
    const int type = image->deviceType();
    if (type == KernelType)
        return true;
    HubroItem *master = m_scope.master();
    const int masterType = master ? (master->deviceType() & 0xFF) : 0;
    if (masterType == 0 || masterType == 1)
        return type == 1;
    return type == 41 || type == 44;
}

void FirmwareBatchMaster::backupThenUpload(const pVORL &firmware)
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a writable app data folder the user is told and the upload goes ahead without a
    // backup.
    if (location.isEmpty() || !QDir().mkpath(location)) {
        Notices::tell(QMessageBox::Critical, DockText::tr("Written location not found"),
                      DockText::tr("Save configuration"));
        upload(firmware);
        return;
    }
    QList<int> numbers;
    // The numbers of the devices available now are saved with the configuration.
    for (const DeviceItem *device : m_scope.availableDevices())
        numbers << device->deviceId();
    qDebug().noquote() << QString::number(numbers.size()) + QStringLiteral(" devices will be saved in .conf");

    // A backup of an earlier update must not stand in for this one.
    const QString path = QDir::toNativeSeparators(location + QStringLiteral("/backup.conf"));
    QFile::remove(path);
    appSettings.remove(QLatin1String(SettingsKey::HasPassword));
    appSettings.remove(QLatin1String(SettingsKey::BackupPath));
    appSettings.remove(QLatin1String(SettingsKey::Serial));
    appSettings.sync();

    // Shared with the callback, so a save that ends before the call returns is not reported failed
    // a second time below.
    auto done = std::make_shared<bool>(false);
    const QPointer<HubroItem> master = m_scope.master();
    // The moment of asking; notDoneReason compares against it in the callback.
    const FirmwareBatchScope::Asked asked = m_scope.now();
    const bool started = saveMasterConfiguration(
        master, numbers, [this] { return m_scope.availableDevices(); }, path, this,
        [this, done, firmware, path, master, asked](const ConfigurationSaveResult &result) {
            *done = true;
            emit backupEnded();
            // The batch ended, or the master went, while the backup was made.
            const QString reason = m_scope.notDoneReason(asked);
            if (!reason.isEmpty()) {
                FirmwareBatchScope::tellNotDone(DockText::tr("The firmware was not uploaded."), reason);
                return;
            }
            // A failed save, or a master destroyed meanwhile (the QPointer is null), leads to the
            // question of uploading without a backup.
            if (result.outcome != ConfigurationSaveResult::Saved || !master) {
                onBackupFailed(firmware, result.reason);
                return;
            }
            // The settings removed above are written back only after a save succeeded, pairing the
            // file with the master's password flag and serial number.
            appSettings.setValue(QLatin1String(SettingsKey::HasPassword), master->isPasswordEnabled());
            appSettings.setValue(QLatin1String(SettingsKey::BackupPath), path);
            appSettings.setValue(QLatin1String(SettingsKey::Serial), master->serialNumber());
            appSettings.sync();
            qDebug().noquote() << (master->isPasswordEnabled() ? QStringLiteral("Password protected configuration")
                                                               : QStringLiteral("Configuration"))
                               << "backup to"
                               << appSettings.value(QLatin1String(SettingsKey::BackupPath), QStringLiteral("def"))
                                      .toString();
            uploadMasterImageNow(firmware);
        });
    // When the save does not start and its callback has not run, the failure path runs with no
    // reason.
    if (started)
        emit backupStarted();
    else if (!*done)
        onBackupFailed(firmware, QString());
}

void FirmwareBatchMaster::onBackupFailed(const pVORL &firmware, const QString &reason)
{
    // Emitted here too, so backupEnded follows even a save that never started.
    emit backupEnded();
    const QString notDone = DockText::tr("The firmware was not uploaded.");
    if (!m_scope.master()) {
        FirmwareBatchScope::tellNotDone(notDone, FirmwareBatchScope::masterGoneText());
        // No upload without the backup: the batch ends.
        emit notUploaded();
        return;
    }
    // Why it failed (the master's refusal, no answer, the file), above the question.
    QString informative = DockText::tr("Upload the firmware without a backup?");
    if (!reason.isEmpty()) {
        // A reason ending in '.' or '!' keeps its end; otherwise a period is added, e.g. "No
        // answer" becomes "No answer." followed by a blank line and the question.
        const bool ended = reason.endsWith(QLatin1Char('.')) || reason.endsWith(QLatin1Char('!'));
        informative = reason + (ended ? QString() : QStringLiteral(".")) + QStringLiteral("\n\n") + informative;
    }
    const UiSeams::MessageBoxRequest question =
        Notices::question(UiSeams::MessageBoxRequest::User, DockText::tr("Configuration backup failed."), informative,
                          DockText::tr("Save configuration"), QMessageBox::Yes | QMessageBox::No);
    m_scope.ask(this, question, QMessageBox::Yes, notDone, [this, firmware](int answer) {
        // Only Yes uploads; any other answer ends with notUploaded.
        if (answer != QMessageBox::Yes) {
            emit notUploaded();
            return;
        }
        uploadMasterImageNow(firmware);
    });
}

void FirmwareBatchMaster::askRestart(bool severalImages)
{
    // The wording follows the current header's type: a radio image suggests also uploading core
    // firmware, and any other type suggests radio firmware, unless several images went up or, for
    // the non-radio case, the image is the kernel, which gets a heading and text of its own.
    const int type = m_scope.currentHeader().deviceType;
    QString heading;
    QString question;
    QString text = DockText::tr("Device needs to be restarted in order to install new firmware.");
    if (isRadioModuleImage(type)) {
        heading = severalImages ? DockText::tr("New core and radio firmwares uploaded")
                                : DockText::tr("New radio firmware uploaded");
        question = severalImages
            ? DockText::tr("Restart now?")
            : DockText::tr("Restart now? Click \"No\" if you also want to upload new core firmware.");
    } else {
        const bool both = severalImages || type == KernelType;
        heading
            = both ? DockText::tr("New core and radio firmwares uploaded") : DockText::tr("New core firmware uploaded");
        question = both ? DockText::tr("Restart now?")
                        : DockText::tr("Restart now? Click \"No\" if you also want to upload new radio firmware.");
    }
    if (type == KernelType) {
        heading = DockText::tr("Basic kernel software uploaded");
        text = DockText::tr("Basic kernel software is ready to install.") + QString(44, QLatin1Char(' '));
    }
    const UiSeams::MessageBoxRequest request = Notices::question(UiSeams::MessageBoxRequest::User, text, question,
                                                                 heading, QMessageBox::Yes | QMessageBox::No);
    m_scope.ask(this, request, QMessageBox::Yes, DockText::tr("The master was not restarted."),
                [this, type](int answer) {
                    // The type is captured when asking. Yes stops the master's upload timer and
                    // emits restartAccepted; No has the master read its uploaded headers again,
                    // and with no master nothing more happens.
                    HubroItem *master = m_scope.master();
                    if (answer == QMessageBox::Yes) {
                        if (master)
                            master->stopUploadTimer();
                        emit restartAccepted(type);
                    } else if (master) {
                        master->readUploadedFirmwareHeaders();
                    }
                });
}

// ---------------------------------------------------------------- the upload half

UploadHalf FirmwareBatchMaster::uploadHalf() const
{
    // A copy: the stage reads Uploading while our upload runs, whatever is stored, and the offer
    // and open flags come from the shared controls at the moment of the call.
    UploadHalf half = m_half;
    if (m_uploading)
        half.stage = UploadHalf::Uploading;
    half.uploadOffered = m_controls.state().upload;
    half.halfOpen = m_controls.state().uploadGroup;
    return half;
}

void FirmwareBatchMaster::clearOutcome()
{
    // A Failed outcome and its status stay; the percent is reset in both cases.
    if (m_half.outcome != UploadHalf::Failed) {
        m_half.outcome = UploadHalf::NoOutcome;
        m_half.status.reset();
    }
    m_half.percent = 0;
    emit uploadHalfChanged();
}

void FirmwareBatchMaster::forgetMasterFailure()
{
    // Acts only when the last failure came from the master's own installation; a failure of our
    // upload cleared m_masterFailure, so its outcome and text are kept here.
    if (!std::exchange(m_masterFailure, false))
        return;
    if (m_half.outcome == UploadHalf::Failed)
        m_half.outcome = UploadHalf::NoOutcome;
    m_half.failure.clear();
}

void FirmwareBatchMaster::connectionEnded()
{
    m_masterHeld = false;
    // The master's own installation, and its failure, belong to the link
    // that went; a failure of our upload keeps its words.
    forgetMasterFailure();
    m_half.stage = UploadHalf::NoConnection;
    // A failure of ours stays as outcome even with no connection; status and percent go.
    if (m_half.outcome != UploadHalf::Failed)
        m_half.outcome = UploadHalf::NoOutcome;
    m_half.status.reset();
    m_half.percent = 0;
    emit uploadHalfChanged();
}

void FirmwareBatchMaster::masterUpdating()
{
    // Our upload cannot run into a master not read; should one be told as
    // running, its state stays what the program knows of it.
    if (m_uploading)
        return;
    // A new attempt: the failure of the last one no longer holds.
    forgetMasterFailure();
    m_half.stage = UploadHalf::MasterUpdating;
    m_half.status.reset();
    m_half.percent = 0;
    emit uploadHalfChanged();
}

void FirmwareBatchMaster::masterUpdateProgress(FirmwareUploadTypes::uploadStatus_t status, unsigned percent)
{
    // A report during our upload is only logged.
    if (m_uploading) {
        qWarning().noquote() << QStringLiteral("The master's own update stage %1 (%2 %) while an upload runs: not shown")
                                    .arg(int(status))
                                    .arg(percent);
        return;
    }
    // The connection tells no progress of a failed attempt: this is a new
    // one's, or the update's end.
    forgetMasterFailure();
    m_half.stage = UploadHalf::MasterUpdating;
    m_half.status = status;
    m_half.percent = percent;
    emit uploadHalfChanged();
}

void FirmwareBatchMaster::masterUpdateFailed(const QString &why)
{
    if (m_uploading)
        return;
    // While a master is held the failure shows as a Failed outcome on an idle half; without one it
    // becomes the MasterUpdateFailed stage. The flag lets forgetMasterFailure clear it later.
    m_half.failure = why;
    m_masterFailure = true;
    if (m_masterHeld) {
        m_half.stage = UploadHalf::Idle;
        m_half.outcome = UploadHalf::Failed;
    } else {
        m_half.stage = UploadHalf::MasterUpdateFailed;
    }
    emit uploadHalfChanged();
}

// ---------------------------------------------------------------- the master's stored image

void FirmwareBatchMaster::setStoredHeader(const HUBRO32BootSectionHeader_t &header)
{
    m_storedHeader = header;
    m_scope.setCurrentHeader(header);
    emit masterHeaderChanged(header);
    // A header with no build time, or of type 0 or 1, is made current and announced but neither
    // sets the firmware size nor offers an upload.
    if (header.buildTime == 0 || header.deviceType == 0 || header.deviceType == 1)
        return;
    UpdateManager::instance()->setFirmwareSize(header.firmwareSize);
    m_controls.uploadIdle();
}

void FirmwareBatchMaster::useStoredImage()
{
    // As setStoredHeader, but without announcing the header or offering an upload.
    m_scope.setCurrentHeader(m_storedHeader);
    UpdateManager::instance()->setFirmwareSize(m_storedHeader.firmwareSize);
}

void FirmwareBatchMaster::awaitConfirmation(const pVORL &image)
{
    // A new call replaces the awaited image and restarts the timer, so only the latest image can
    // be confirmed.
    m_awaiting = image;
    m_confirmTimer.start(m_scope.delays().confirm);
}

void FirmwareBatchMaster::cancelConfirmation()
{
    m_awaiting.reset();
    m_confirmTimer.stop();
}

void FirmwareBatchMaster::headersRead(const HUBRO32BootSectionHeader_t &stored)
{
    // Ignored unless an image is awaited; the wait ends before comparing, so each awaited image
    // gets one answer.
    if (!m_awaiting)
        return;
    const pVORL image = m_awaiting;
    cancelConfirmation();
    const HUBRO32BootSectionHeader_t sent = image->fileHeader();
    // Type, hardware and firmware version and build time must all match; e.g. the same versions
    // with another build time are reported as not confirmed.
    if (stored.deviceType == sent.deviceType && stored.hardwareVersion == sent.hardwareVersion
        && stored.firmwareVersion == sent.firmwareVersion && stored.buildTime == sent.buildTime) {
        emit imageConfirmed(stored);
        return;
    }
    qCritical().noquote() << QStringLiteral("The master holds %1 instead of the uploaded image")
                                 .arg(firmwareHeaderText(stored));
    emit imageNotConfirmed(image);
}

// ---------------------------------------------------------------- the upload manager's reports

void FirmwareBatchMaster::handleUploadStarted(const pVORL &firmware)
{
    // Each start clears the half: the next-upload slot, failure text and master failure go, and
    // offline follows the manager's auto update.
    m_uploadingImage = firmware;
    m_nextUpload.reset();
    m_half.status.reset();
    m_half.percent = 0;
    m_half.imageText = firmwareImageText(firmware);
    m_half.header = m_scope.currentHeader();
    m_half.offline = isAutoUpdateOn();
    m_half.outcome = UploadHalf::NoOutcome;
    m_half.failure.clear();
    m_masterFailure = false;
    m_uploading = true;
    // The upload offer and stop-update are hidden while ours runs.
    m_controls.change([](FirmwareBatchControls::State &c) {
        c.upload = false;
        c.stopUpdate = false;
    });
    emit uploadStarted(firmware);
    emit uploadHalfChanged();
    qDebug().noquote() << QStringLiteral("Upload started. Firmware ") + firmwareImageText(firmware);
}

void FirmwareBatchMaster::handleUploadProgress(unsigned progress)
{
    // Any progress report marks our upload as running.
    m_uploading = true;
    m_half.percent = progress;
    emit uploadProgress(progress);
    emit uploadHalfChanged();
}

void FirmwareBatchMaster::handleUploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress)
{
    const bool ours = m_uploading;
    // A Stopped report with no upload of ours is not logged.
    if (!(status == FirmwareUploadTypes::Stopped && !ours))
        qDebug().noquote() << QStringLiteral("Upload status %1: %2")
                                  .arg(uploadStatusText(status, m_scope.currentHeader()))
                                  .arg(progress);
    const bool autoUpdate = isAutoUpdateOn();
    // A stop with no upload of ours running (the manager reset when the
    // master went) stopped nothing: the upload half does not say so.
    if (ours) {
        m_half.percent = progress;
        m_half.offline = autoUpdate;
        if (status == FirmwareUploadTypes::Stopped) {
            m_half.outcome = UploadHalf::Stopped;
        } else {
            m_half.status = status;
            m_half.header = m_scope.currentHeader();
        }
    }
    emit uploadStatus(status, progress);
    // Offers the upload again, hides stop-update and ends our upload; each Stopped report below
    // takes this path, ours or not.
    const auto stopped = [this] {
        m_controls.uploadIdle(true);
        m_uploading = false;
        emit uploadHalfChanged();
        emit uploadStopped();
    };
    // In an offline update a stop also switches auto update off 1000 ms later.
    if (autoUpdate && status == FirmwareUploadTypes::Stopped) {
        QTimer::singleShot(1000, this, [this] { m_uploadManager->setAutoUpdate(false); });
        stopped();
        return;
    }
    switch (status) {
    case FirmwareUploadTypes::Finished:
        qDebug().noquote() << QStringLiteral("***?RESTART?***");
        break;
    case FirmwareUploadTypes::Stopped:
        stopped();
        return;
    default:
        break;
    }
    emit uploadHalfChanged();
}

void FirmwareBatchMaster::handleUploadFinished()
{
    emit uploadFinished();
    m_controls.uploadIdle();
    m_uploading = false;
    m_half.outcome = UploadHalf::Finished;
    m_half.status = FirmwareUploadTypes::Finished;
    m_half.percent = 100;
    m_half.offline = isAutoUpdateOn();
    emit uploadHalfChanged();
    // In an offline update the master's headers are read back instead; otherwise imageInMaster
    // tells whether the current header's type is one installed by a restart.
    if (isAutoUpdateOn()) {
        if (HubroItem *master = m_scope.master())
            master->readUploadedFirmwareHeaders();
        return;
    }
    const int type = m_scope.currentHeader().deviceType;
    emit imageInMaster(isRadioModuleImage(type) || isCoreImage(type));
}

void FirmwareBatchMaster::handleUploadError(FirmwareUploadManager::uploadError_t error)
{
    // An error outside the table leaves an empty reason in the text.
    const QString text = uploadErrorText(error);
    const QString failure
        = DockText::tr("Upload failed: %1; the master may hold an incomplete image: upload again").arg(text);
    qCritical().noquote() << failure;
    m_half.outcome = UploadHalf::Failed;
    m_half.failure = failure;
    m_masterFailure = false;
    emit uploadFailed(failure, false);
    m_uploading = false;
    emit uploadHalfChanged();
    // Also tells whether the error was the verify error.
    emit uploadRefused(text, error == FirmwareUploadManager::VerifyError);
}
