#pragma once

#include "autonumbering.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <functional>

class Connection;
class DeviceItem;
class WaitMovie;

// Radio devices that join without an address get one automatically, a step
// every 2 s, while the settings ask for it, with the "Auto numbering" wait
// window.
class AutomaticNumbering : public QObject
{
    Q_OBJECT
public:
    // `connection` answers the window's current connection, or none.
    explicit AutomaticNumbering(std::function<Connection *()> connection, QObject *parent = nullptr);

    // A new connection: a fresh numbering pass; a wait window of the last one
    // must not stay up.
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
    std::function<Connection *()> currentConnection;
    QList<DeviceItem *> queue;
    // Addresses handed out that the devices do not report yet: they count as
    // occupied until then, so a later step never hands them out again.
    QList<QPair<QPointer<DeviceItem>, AutoNumbering::Occupant>> pending;
    QPointer<WaitMovie> wait;
    QTimer timer;
};
