#pragma once

#include "bootsectionheader.h"
#include "connectiontypes.h"
#include "firmwaretypes.h"
#include "firmwareuploadmanager.h"
#include "uploadhalf.h"
#include "vorl.h"

#include <QObject>
#include <QTimer>

class FirmwareBatchControls;
class FirmwareBatchScope;
class HubroItem;

// The master's side of a firmware batch: every image goes up into the master
// through the process-wide upload manager (with the line limit of the link),
// the master's own images after a backup of its configuration where one is
// needed and with the restart that installs them; an image uploaded for
// devices is confirmed by the master's stored header; the offline update.
// It keeps what the window's upload half shows (uploadHalf: its own uploads,
// and the master's installation of its own firmware, which it only watches),
// and hands the batch on by the signals at the end.
class FirmwareBatchMaster : public QObject
{
    Q_OBJECT
public:
    // The scope and the controls outlive it.
    FirmwareBatchMaster(FirmwareBatchScope &scope, FirmwareBatchControls &controls, QObject *parent = nullptr);

    // The master, whose header reads answer an awaited confirmation.
    void setMaster(HubroItem *master);
    // The link kind of the connection: sets the upload manager's line limit before each upload.
    void setConnectionKind(ConnectionType kind) { m_connectionKind = kind; }

    // ------------------------------------------------------------ uploads
    // Uploads an image into the master, with the line limit of the link.
    void upload(const pVORL &firmware);
    // One of the master's own images: the configuration saved first where needed.
    void uploadMasterImage(const pVORL &image);
    bool isUploading() const { return m_uploading; }
    // The image whose upload runs, or is about to.
    pVORL uploadingImage() const { return m_uploadingImage; }
    // An image is about to go up (its backup being made).
    bool isAboutToUpload() const { return bool(m_nextUpload); }
    void forgetNextUpload() { m_nextUpload.reset(); }
    // The upload that runs, if any, was cut (the link lost, the master gone).
    void uploadCut(const QString &reason);
    // The upload forgotten and the upload half idle.
    void resetUpload();
    // The user's stop: the upload manager reset.
    void stopUpload();
    // The image handed to the master for its update without this program.
    void offlineUpdate(const pVORL &firmware);
    void setAutoUpdate(bool on);
    bool isAutoUpdateOn() const;
    // Before the master's own images: masters that announce their readiness
    // for the lines are waited for; others have their automatic update
    // switched off.
    void prepareMasterUploads();
    // The master's configuration is saved before this image goes up (the
    // kernel, or a core image of this master).
    bool needsBackup(const pVORL &image) const;
    // Asks for the restart that installs the master's image just uploaded.
    void askRestart(bool severalImages);

    // ------------------------------------------------------------ the master's stored image
    HUBRO32BootSectionHeader_t storedHeader() const { return m_storedHeader; }
    // The master's stored image, as read: the image at work now.
    void setStoredHeader(const HUBRO32BootSectionHeader_t &header);
    void forgetStoredHeader() { m_storedHeader = HUBRO32BootSectionHeader_t(); }
    // The stored image at work for devices: its header and size.
    void useStoredImage();
    // The batch goes on once the master's stored header names `image`.
    void awaitConfirmation(const pVORL &image);
    bool isAwaitingConfirmation() const { return bool(m_awaiting); }
    // Gives up the wait quietly.
    void cancelConfirmation();
    // The master read its stored headers: the awaited image is confirmed or not.
    void headersRead(const HUBRO32BootSectionHeader_t &stored);

    // ------------------------------------------------------------ the upload half
    // What the upload half knows now, with what the batch offers.
    UploadHalf uploadHalf() const;
    // The master went (closed, lost, restarting) or the connection was
    // replaced: nothing to upload to. A failure of ours keeps its words.
    void connectionEnded();
    // A link is held for a master that installs its own firmware, its stage
    // and percentage, and the failure of that installation. That failure is
    // the master's, not an outcome of our upload: its new attempt (updating,
    // or progress after it) and the connection's end take its words away.
    void masterUpdating();
    void masterUpdateProgress(FirmwareUploadTypes::uploadStatus_t status, unsigned percent);
    void masterUpdateFailed(const QString &why);
    // What was said of the last upload, but a failure, goes (the upload half reset).
    void clearOutcome();

    // ------------------------------------------------------------ the upload manager's reports
    void handleUploadStarted(const pVORL &firmware);
    void handleUploadProgress(unsigned progress);
    void handleUploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress);
    void handleUploadFinished();
    void handleUploadError(FirmwareUploadManager::uploadError_t error);

signals:
    // The upload half changed (uploadHalf).
    void uploadHalfChanged();
    // What the upload manager reports of our upload, told after it was taken in.
    void uploadStarted(const pVORL &firmware);
    void uploadProgress(unsigned progress);
    void uploadStatus(FirmwareUploadTypes::uploadStatus_t status, unsigned progress);
    void uploadFinished();
    // The upload ended in a failure to keep saying (until the next upload starts).
    void uploadFailed(const QString &text, bool cut);
    // The master's stored image, as the window names it (no image: all zero).
    void masterHeaderChanged(const HUBRO32BootSectionHeader_t &header);
    // The backup's save runs (a wait to show) and has ended.
    void backupStarted();
    void backupEnded();
    // The user accepted the restart that installs the master's image of `type`.
    void restartAccepted(int type);
    void imageConfirmed(const HUBRO32BootSectionHeader_t &stored);
    // The master did not confirm the image (another header, or no answer in time).
    void imageNotConfirmed(const pVORL &image);

    // The batch is handed on: the master holds the image (its own, or one
    // for devices); the upload was refused (`corrupt`: the image arrived
    // broken); the upload was cut; the upload stopped; the master image went
    // up in no way (no backup, and the user declined); the master took the
    // offline update.
    void imageInMaster(bool ownImage);
    void uploadRefused(const QString &error, bool corrupt);
    void uploadLost();
    void uploadStopped();
    void notUploaded();
    void offlineImageWanted(const pVORL &image);

private:
    // A master image past its backup: logged, then uploaded.
    void uploadMasterImageNow(const pVORL &image);
    // The upload ended without the link (gone, or none): the batch ends.
    void endCut(const QString &reason);
    void linkGone();
    void backupThenUpload(const pVORL &firmware);
    // Asks whether to upload without the backup; `reason` says why it failed.
    void onBackupFailed(const pVORL &firmware, const QString &reason);
    // The words of the master's failed installation, if they are told, go.
    void forgetMasterFailure();

    FirmwareBatchScope &m_scope;
    FirmwareBatchControls &m_controls;
    FirmwareUploadManager *m_uploadManager = nullptr;
    ConnectionType m_connectionKind = Serial;
    HUBRO32BootSectionHeader_t m_storedHeader;
    bool m_uploading = false;
    pVORL m_uploadingImage; // the image of the running upload
    pVORL m_nextUpload;     // an image about to go up (the backup is made first)
    pVORL m_offlineFirmware;
    pVORL m_awaiting; // uploaded for a batch, not yet confirmed by the master
    QTimer m_confirmTimer;
    // The upload half but what m_uploading and the controls say; its stage
    // is the connection's (never Uploading).
    UploadHalf m_half;
    bool m_masterHeld = false; // a master connected (setMaster) and not gone since
    // The failure in m_half is the master's own installation's, not our upload's.
    bool m_masterFailure = false;
};
