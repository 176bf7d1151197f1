#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class ConnectionOwner;
class DeviceItem;
class PaintPacer;

// Devices arriving in one burst hand the device list on once, when the burst
// is over: before the next repaint, two periods later at the latest.
class DeviceListHandOver : public QObject
{
    Q_OBJECT
public:
    struct Scope
    {
        PaintPacer *pacer = nullptr;
        // Holds the current connection: without one nothing goes to the
        // dock and the count.
        const ConnectionOwner *connections = nullptr;
        // The viewer of measurements gets the current devices.
        std::function<void()> updateViews;
        // The firmware dock gets the connection's devices.
        std::function<void(const QList<DeviceItem *> &devices)> handOnToDock;
        // The number of the connection's devices.
        std::function<void(int count)> showCount;
        // The filter and the actions the new devices allow.
        std::function<void()> showArrivals;
    };
    // Follows the devices of the current connection: arrivals (radio
    // devices over a link count as arrived), state changes, and the master's
    // end, which forgets what waits.
    explicit DeviceListHandOver(Scope scope, QObject *parent = nullptr);

    // The device list changed (`dock`: the firmware dock's list and the
    // device count as well).
    void changed(bool dock);
    // Devices arrived: the count, the filter and what they allow follow with
    // the next hand-over.
    void devicesArrived();
    // Before a repaint: whatever waits is handed on now.
    void handOnDue();
    // The connection frees the devices: nothing waiting is handed on.
    void forget();

    void handOn();
    void showState();

private:
    Scope scope;
    QTimer listTimer;
    QTimer stateTimer;
    // The firmware dock and the device count wait for the hand-over too.
    bool dockDue = false;
    // Devices arrived since the last hand-over.
    bool arrivalsDue = false;
};
