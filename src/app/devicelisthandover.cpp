/*
 * Gathers the device-list changes of the current connection into two single-shot timers, so that a
 * burst of arrivals refreshes the views, the firmware dock and the device count once. changed()
 * records whether the dock side is due and lets the paint pacer hold the list timer. handOn()
 * refreshes the views and, when the dock side is due, passes the devices on and then shows the
 * state at once or arms the state timer.
 */
#include "devicelisthandover.h"

#include "connection.h"
#include "connectionowner.h"
#include "paintpacer.h"

DeviceListHandOver::DeviceListHandOver(Scope scope, QObject *parent) : QObject(parent), scope(std::move(scope))
{
    listTimer.setSingleShot(true);
    connect(&listTimer, &QTimer::timeout, this, &DeviceListHandOver::handOn);
    stateTimer.setSingleShot(true);
    connect(&stateTimer, &QTimer::timeout, this, &DeviceListHandOver::showState);

    const ConnectionOwner *connections = this->scope.connections;
    connect(connections, &ConnectionOwner::masterConnected, this, [this] { changed(false); });
    // Every connected device marks the list changed, but only a real device on a connection other
    // than a file counts as an arrival.
    connect(connections, &ConnectionOwner::deviceConnected, this, [this, connections](DeviceItem *device) {
        changed(false);
        const Connection *connection = connections->current();
        if (device && connection && connection->connectionType() != File)
            devicesArrived();
    });
    connect(connections, &ConnectionOwner::deviceStateChanged, this, [this] { changed(true); });
    connect(connections, &ConnectionOwner::masterGone, this, &DeviceListHandOver::forget);
}

void DeviceListHandOver::changed(bool dock)
{
    // Or-ed in, so a later changed(false) in the same burst never drops a dock refresh asked for
    // earlier.
    dockDue = dockDue || dock;
    // While devices stream in, the list is handed on before the next repaint
    // (two periods later at the latest), not after every device.
    scope.pacer->hold(listTimer);
}

void DeviceListHandOver::devicesArrived()
{
    arrivalsDue = true;
    changed(true);
}

void DeviceListHandOver::handOnDue()
{
    // Only timers still running are flushed; handOn() may arm the state timer, which the next
    // check then fires at once.
    if (listTimer.isActive())
        handOn();
    if (stateTimer.isActive())
        showState();
}

void DeviceListHandOver::forget()
{
    listTimer.stop();
    dockDue = false;
    stateTimer.stop();
    arrivalsDue = false;
}

void DeviceListHandOver::handOn()
{
    listTimer.stop();
    // Read and cleared before the callbacks, so a changed(true) raised during them waits for the
    // next hand-over.
    const bool dock = dockDue;
    dockDue = false;
    scope.updateViews();
    const Connection *connection = scope.connections->current();
    // Without the dock side due, only the views are refreshed; the count and the arrivals wait.
    if (!connection || !dock)
        return;
    scope.handOnToDock(connection->devices());
    // While devices stream in, what the window shows of the list follows
    // before the next repaint (two periods later at the latest).
    if (!scope.pacer->isPacing())
        showState();
    else if (!stateTimer.isActive())
        stateTimer.start(PaintPacer::longestHold());
}

void DeviceListHandOver::showState()
{
    stateTimer.stop();
    const Connection *connection = scope.connections->current();
    if (!connection)
        return;
    scope.showCount(connection->devices().size());
    if (!arrivalsDue)
        return;
    // Cleared first, so each batch of arrivals is shown once.
    arrivalsDue = false;
    scope.showArrivals();
}
