#pragma once

#include "bootsectionheader.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class DeviceItem;

// What "Update device" can do with the selected devices and the firmware
// image the master holds: the devices it updates (online, of the image's
// type), and for the others why not and, where the image is missing or of
// another type, how to get the right one into the master.
struct DeviceUpdateChoice
{
    Q_DECLARE_TR_FUNCTIONS(DeviceUpdateChoice)

public:
    QList<DeviceItem *> ready;
    QString refusal; // empty when every device goes
    QString remedy;  // empty when loading an image would not help

    static DeviceUpdateChoice choose(const QList<DeviceItem *> &devices, const HUBRO32BootSectionHeader_t &stored);
};
