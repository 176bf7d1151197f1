#pragma once

// Device items held across a dialog, a question or a wait, during which any
// of them may be deleted.

#include "deviceitem.h"

#include <QList>
#include <QPointer>

using GuardedDevices = QList<QPointer<DeviceItem>>;

// The non-null items, guarded, in order.
inline GuardedDevices guarded(const QList<DeviceItem *> &items)
{
    GuardedDevices guards;
    for (DeviceItem *item : items)
        if (item)
            guards << item;
    return guards;
}

// The guarded items that still exist, in order.
inline QList<DeviceItem *> stillThere(const GuardedDevices &guards)
{
    QList<DeviceItem *> items;
    for (const QPointer<DeviceItem> &item : guards)
        if (item)
            items << item.data();
    return items;
}
