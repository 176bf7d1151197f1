/*
 * Gives radio devices that join without an address a free one. deviceJoined() queues them and,
 * while auto numbering is set, starts the 2 s timer and the wait window; step() collects the
 * addresses the connection's devices report, plus those handed out but not yet confirmed, and
 * hands the queue's head the addresses the allocator returns. restart() on each connection change
 * clears everything; the master's end or a device's removal drops them from the queue.
 */
#include "joineddevicenumbering.h"

#include "commandreport.h"
#include "connection.h"
#include "connectionowner.h"
#include "deviceitem.h"
#include "settings.h"
#include "waitmovie.h"

#include <QDebug>

JoinedDeviceNumbering::JoinedDeviceNumbering(const ConnectionOwner *connections, QObject *parent)
    : QObject(parent), connections(connections)
{
    // Each change of connection starts a fresh pass through restart().
    connect(connections, &ConnectionOwner::changed, this, &JoinedDeviceNumbering::restart);
    // A configuration file's devices are numbered in the file, not here.
    connect(connections, &ConnectionOwner::deviceConnected, this, [this](DeviceItem *device) {
        Connection *connection = this->connections->current();
        if (connection && device && connection->connectionType() != File)
            deviceJoined(device);
    });
    connect(connections, &ConnectionOwner::deviceRemoved, this, &JoinedDeviceNumbering::deviceRemoved);
    connect(connections, &ConnectionOwner::masterGone, this, &JoinedDeviceNumbering::forgetDevices);
    // A repeating timer: each join restarts it, so step() first runs 2 s after the last join and
    // then every 2 s until restart() stops it.
    timer.setInterval(2000);
    connect(&timer, &QTimer::timeout, this, &JoinedDeviceNumbering::step);
}

void JoinedDeviceNumbering::restart()
{
    queue.clear();
    pending.clear();
    timer.stop();
    if (wait)
        wait->close();
    wait = nullptr;
}

void JoinedDeviceNumbering::deviceJoined(DeviceItem *device)
{
    // Devices whose Qt::UserRole + 2 value is non-zero are left alone.
    if (device->data(Qt::UserRole + 2).toInt() != 0)
        return;
    queue.append(device);
    // Queued even with auto numbering off; such devices wait until a later join with the setting
    // on starts the timer.
    if (appSettings.value(QLatin1String(SettingsKey::AutoNumbering)).toBool()) {
        if (!wait) {
            wait = new WaitMovie(tr("Auto numbering"), tr("Wait 5 seconds"));
            wait->show();
        }
        timer.start();
    }
}

void JoinedDeviceNumbering::deviceRemoved(DeviceItem *device)
{
    queue.removeAll(device);
}

void JoinedDeviceNumbering::forgetDevices()
{
    queue.clear();
    pending.clear();
}

void JoinedDeviceNumbering::step()
{
    // Checked each tick, so turning the setting off pauses numbering and keeps the queue.
    if (!appSettings.value(QLatin1String(SettingsKey::AutoNumbering)).toBool())
        return;
    bool stalled = false;
    Connection *connection = connections->current();
    if (connection && !queue.isEmpty()) {
        QList<AddressAllocation::Occupant> occupied;
        for (DeviceItem *device : connection->devices())
            occupied << AddressAllocation::Occupant{device->data(DeviceRole::WireloopAddress).toInt(),
                                                quint8(device->data(DeviceRole::ExtraAddresses).toUInt())};
        // Handed out earlier, not confirmed yet: still taken.
        for (auto it = pending.begin(); it != pending.end();) {
            DeviceItem *device = it->first;
            // An entry leaves when its device is gone or now reports the handed-out address;
            // otherwise its address and extra addresses stay occupied.
            if (!device || device->data(DeviceRole::WireloopAddress).toInt() == it->second.address) {
                it = pending.erase(it);
                continue;
            }
            occupied << it->second;
            ++it;
        }
        QList<int> queuedZones;
        // Each queued device's extra-address count goes to the allocator, in queue order.
        for (DeviceItem *device : qAsConst(queue))
            queuedZones << quint8(device->data(DeviceRole::ExtraAddresses).toUInt());
        const QList<int> addresses = AddressAllocation::stepAddresses(
            appSettings.value(QLatin1String(SettingsKey::StartNumber)).toInt(), occupied, queuedZones);
        // The devices numbered in one step answer once, together.
        const CommandReport::Gathering gathering;
        for (const int address : addresses) {
            // Each returned address goes to the device at the head of the queue, in order.
            DeviceItem *device = queue.takeFirst();
            qDebug() << device->radioAddress() << "address need autonumber";
            const int zones = quint8(device->data(DeviceRole::ExtraAddresses).toUInt());
            // Recorded before changeAddress(), so the next step counts the address as taken even
            // before the device reports it.
            pending.append({QPointer<DeviceItem>(device), AddressAllocation::Occupant{address, zones}});
            device->changeAddress(quint8(address));
        }
        // Devices left over stay queued for the next tick; the warning names only the first of
        // them.
        if (!queue.isEmpty()) {
            qWarning().noquote() << QStringLiteral("No free address for automatic numbering of device %1")
                                        .arg(queue.first()->radioAddress());
            stalled = true;
        }
    }
    // Nothing more comes of the wait when the rest finds no address.
    if (wait && (queue.isEmpty() || stalled)) {
        wait->close();
        wait = nullptr;
    }
}
