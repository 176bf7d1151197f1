#pragma once

#include "bootsectionheader.h"
#include "firmwaretypes.h"

#include <QString>

#include <optional>

// What the firmware window's upload half knows, in one record: whether a
// master is there to take an upload, an upload of ours and how far it is,
// the master installing its firmware by itself (the program only watches
// that, and cannot stop it), that installation's failure, how the last
// upload ended, and what the batch offers. The controls, the status line
// and the bar follow from it alone (uploadHalfLook).
struct UploadHalf
{
    enum Stage {
        // No master connected and no link held for one.
        NoConnection,
        // A master connected; no upload of ours runs.
        Idle,
        // Our upload into the master runs.
        Uploading,
        // The master installs its firmware by itself (answering from its
        // update mode, or telling its progress while connected).
        MasterUpdating,
        // The master's own installation failed; the link is held without a master.
        MasterUpdateFailed,
    };
    // How the last upload (or the master's own installation) ended: told
    // while nothing runs, until the next one starts.
    enum Outcome { NoOutcome, Finished, Stopped, Failed };

    Stage stage = NoConnection;
    // The stage last told of the running upload or of the master's
    // installation; none yet: just started.
    std::optional<FirmwareUploadTypes::uploadStatus_t> status;
    unsigned percent = 0;
    // The running upload's image as its start names it, and its header as
    // its writing stage names it (no build time: not known).
    QString imageText;
    HUBRO32BootSectionHeader_t header;
    // The upload ran in the master's offline update mode.
    bool offline = false;
    Outcome outcome = NoOutcome;
    // The words of a failure (Failed, MasterUpdateFailed).
    QString failure;
    // What the batch offers: a new upload, and the upload half at all.
    bool uploadOffered = false;
    bool halfOpen = true;
};

// The upload half's controls, status line and bar.
struct UploadHalfLook
{
    bool group = true;  // gbUpload
    bool upload = false; // pbUploadFirmware
    bool stop = false;  // pbStopUpload: only while our own upload can be stopped
    QString status;     // lblUploadStatus (a failure as red rich text)
    QString barColour;  // the chunk colour of pBarUpload
    int barValue = 0;

    bool operator==(const UploadHalfLook &other) const
    {
        return group == other.group && upload == other.upload && stop == other.stop && status == other.status
               && barColour == other.barColour && barValue == other.barValue;
    }
};

namespace UploadBarColour {
inline const char *const Progress = "#96C8FF";
inline const char *const Finished = "#96ff96";
inline const char *const Stopped = "rgb(255, 255, 150)";
inline const char *const Failed = "rgb(255, 150, 150)";
} // namespace UploadBarColour

UploadHalfLook uploadHalfLook(const UploadHalf &half);

// What the upload half says of a stage; the writing stage names the image
// of `header`, or none when its build time is not known (the master
// installing its own firmware).
QString uploadStatusText(FirmwareUploadTypes::uploadStatus_t status, const HUBRO32BootSectionHeader_t &header);
// A failure's words as the status line shows them.
QString uploadFailureLine(const QString &text);
