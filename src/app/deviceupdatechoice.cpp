/*
 * Sorts the selected devices against the firmware image header the master holds: online devices of
 * the image's type are ready, the rest are refused by reason, and a missing or wrong image adds
 * the remedy text.
 */
#include "deviceupdatechoice.h"

#include "appglobals.h"
#include "commandreport.h"
#include "deviceitem.h"
#include "versiontext.h"

#include <QStringList>

DeviceUpdateChoice DeviceUpdateChoice::choose(const QList<DeviceItem *> &devices,
                                              const HUBRO32BootSectionHeader_t &stored)
{
    DeviceUpdateChoice choice;
    // Type 0 is the master's own radio image: never one for a radio device.
    const bool none = stored.deviceType == 0;
    QStringList otherType;
    QStringList offline;
    for (DeviceItem *device : devices) {
        if (!device)
            continue;
        // Only the low byte of the device's type is compared, e.g. type 0x0132 matches a stored
        // 0x32; the type is checked first, so an offline device of the wrong type is listed only
        // under the wrong type.
        if (none || (device->deviceType() & 0xFF) != stored.deviceType)
            otherType << device->shownName();
        else if (!device->isOnline())
            offline << device->shownName();
        else
            choice.ready << device;
    }
    QStringList lines;
    if (!otherType.isEmpty()) {
        const QString names = otherType.join(QStringLiteral(", "));
        lines << (none ? tr("The master holds no firmware image for %1.").arg(names)
                       : tr("The master holds the firmware image of %1 (fw %2), not one for %3.")
                             .arg(deviceTypeName(stored.deviceType),
                                  versionToString(versionOfPackedWord(stored.firmwareVersion)), names));
        // Set only when some device lacks a matching image; offline devices alone leave it empty.
        choice.remedy = tr("Upload the device's firmware file into the master first: Panels > Firmware update, "
                           "Upload firmware; in the Composite update window press Open, choose the file, tick the "
                           "device and press Update. Dropping the file on the main window opens that window too.");
    }
    if (!offline.isEmpty())
        lines << tr("Offline, to be updated once online again: %1.").arg(offline.join(QStringLiteral(", ")));
    // One line per reason; empty when no device was refused or the list held only null entries.
    choice.refusal = lines.join(QLatin1Char('\n'));
    return choice;
}
