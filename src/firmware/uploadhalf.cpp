/*
 * Turns the UploadHalf record into an UploadHalfLook, which holds the enabled controls, the status
 * line and the bar's value and colour. uploadHalfLook first takes the bar's percent and a colour
 * chosen from the last reported stage. The record's stage then settles the rest: a running upload
 * names its stage, the master's own installation always shows the group, and idle or disconnected
 * states report how the last upload ended. uploadStatusText and uploadFailureLine supply the
 * wording and are also called on their own.
 */
#include "uploadhalf.h"

#include "firmwarebatchtext.h"
#include "firmwarematching.h"

namespace {

using Status = FirmwareUploadTypes::uploadStatus_t;

// The bar's colour while an upload or the master's installation is at `status`.
const char *colourAt(std::optional<Status> status)
{
    // An empty optional compares unequal to every status, so a just-started upload with no stage
    // reported falls through to the progress colour.
    if (status == FirmwareUploadTypes::Finished)
        return UploadBarColour::Finished;
    if (status == FirmwareUploadTypes::Stopped)
        return UploadBarColour::Stopped;
    return UploadBarColour::Progress;
}

QString finishedText(const UploadHalf &half)
{
    // An upload run in the master's offline update mode reports that mode instead of the plain
    // finished text.
    return half.offline ? DockText::tr("Offline update mode is on")
                        : uploadStatusText(FirmwareUploadTypes::Finished, half.header);
}

} // namespace

QString uploadStatusText(FirmwareUploadTypes::uploadStatus_t status, const HUBRO32BootSectionHeader_t &header)
{
    switch (status) {
    case FirmwareUploadTypes::Erasing:
        return DockText::tr("Busy erasing flash memory");
    case FirmwareUploadTypes::CheckingErase:
        return DockText::tr("Busy checking flash memory");
    case FirmwareUploadTypes::Writing:
        // A header never read (the master updates its own firmware) has no
        // build time: no firmware to name.
        if (header.buildTime == 0)
            return DockText::tr("Firmware update in progress");
        return DockText::tr("Upload firmware %1 to device").arg(firmwareHeaderText(header));
    case FirmwareUploadTypes::Verifying:
        return DockText::tr("Checking uploaded firmware");
    case FirmwareUploadTypes::Finished:
        return DockText::tr("Upload finished");
    case FirmwareUploadTypes::Stopped:
        return DockText::tr("Upload stopped");
    }
    // Reached only for a value outside the named cases; the status line is then empty.
    return QString();
}

QString uploadFailureLine(const QString &text)
{
    // Escaping comes first, so markup inside the failure words stays literal text inside the red
    // block.
    return QStringLiteral("<div style=\"color: red; font-size:large;\">%1</div>").arg(text.toHtmlEscaped());
}

UploadHalfLook uploadHalfLook(const UploadHalf &half)
{
    UploadHalfLook look;
    // The group follows the batch unless a stage below overrides it.
    look.group = half.halfOpen;
    look.barValue = int(half.percent);
    look.barColour = QLatin1String(colourAt(half.status));
    switch (half.stage) {
    case UploadHalf::Uploading: {
        const bool ended = half.status == FirmwareUploadTypes::Finished || half.status == FirmwareUploadTypes::Stopped;
        // Past the master's acceptance there is nothing left to stop.
        look.stop = !ended;
        // Before any stage is reported, the image named at the start is shown, because no header
        // has been read yet.
        if (!half.status)
            look.status = DockText::tr("Upload firmware %1 to device").arg(half.imageText);
        else if (half.status == FirmwareUploadTypes::Finished)
            look.status = finishedText(half);
        else
            look.status = uploadStatusText(*half.status, half.header);
        break;
    }
    case UploadHalf::MasterUpdating:
        // Shown legibly whatever the batch left; nothing of it is ours to stop.
        look.group = true;
        // A batch that has reported no stage yet is shown as writing; a default-constructed header
        // is passed because this installation has no image of ours to name.
        look.status = uploadStatusText(half.status.value_or(FirmwareUploadTypes::Writing), HUBRO32BootSectionHeader_t());
        break;
    case UploadHalf::MasterUpdateFailed:
        look.group = true;
        look.status = uploadFailureLine(half.failure);
        // A failure overrides the colour derived from status, which may still hold an earlier
        // stage.
        look.barColour = QLatin1String(UploadBarColour::Failed);
        break;
    case UploadHalf::Idle:
    case UploadHalf::NoConnection:
        // The upload button needs a connected master, so with NoConnection it stays off even when
        // the batch offers an upload.
        look.upload = half.stage == UploadHalf::Idle && half.uploadOffered;
        switch (half.outcome) {
        case UploadHalf::NoOutcome:
            // The progress colour overrides the one derived from status, which may still hold the
            // previous run's finished or stopped stage.
            look.barColour = QLatin1String(UploadBarColour::Progress);
            break;
        case UploadHalf::Finished:
            look.status = finishedText(half);
            look.barColour = QLatin1String(UploadBarColour::Finished);
            break;
        case UploadHalf::Stopped:
            look.status = DockText::tr("Upload stopped");
            look.barColour = QLatin1String(UploadBarColour::Stopped);
            break;
        case UploadHalf::Failed:
            look.status = uploadFailureLine(half.failure);
            look.barColour = QLatin1String(UploadBarColour::Failed);
            break;
        }
        break;
    }
    return look;
}
