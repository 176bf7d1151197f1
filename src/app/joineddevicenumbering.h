#pragma once

#include "addressallocation.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>

class ConnectionOwner;
class DeviceItem;
class WaitMovie;

// Radio devices that join without an address get one automatically, a step
// every 2 s, while the settings ask for it, with the "Auto numbering" wait
// window.
class JoinedDeviceNumbering : public QObject
{
    Q_OBJECT
public:
    // Each new connection of `connections` starts a fresh numbering pass;
    // the radio devices that join over a link are queued, and those of a
    // master that goes, or a device that goes, numbered no more.
    explicit JoinedDeviceNumbering(const ConnectionOwner *connections, QObject *parent = nullptr);

    // A fresh numbering pass: nothing queued, and a wait window of the last
    // one does not stay up.
    void restart();
    // A device joined: queued when it has no address yet.
    void deviceJoined(DeviceItem *device);
    void deviceRemoved(DeviceItem *device);
    // The master left: its devices are numbered no more.
    void forgetDevices();

public slots:
    // Hands the queued devices free addresses.
    void step();

private:
    const ConnectionOwner *connections;
    QList<DeviceItem *> queue;
    // Addresses handed out that the devices do not report yet: they count as
    // occupied until then, so a later step never hands them out again.
    QList<QPair<QPointer<DeviceItem>, AddressAllocation::Occupant>> pending;
    QPointer<WaitMovie> wait;
    QTimer timer;
};
