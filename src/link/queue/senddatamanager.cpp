/*
 * Serves the per-device payload lists one packet at a time. enqueue() files payloads under each
 * device and records the device's first arrival in m_order. Whenever nothing is in flight, pump()
 * sends the head payload of the first device in that order. The reply callback (complete()) or the
 * watchdog (onWDT()) then ends the packet through endInFlight(), which pops it and tells its
 * outcome callback, and pump() goes on. A token numbered anew for each packet tells the answer to
 * the current packet apart from answers to packets already given up.
 */
#include "senddatamanager.h"

#include <QDebug>
#include <QStandardItem>

namespace {
QPointer<SendDataManager> &globalInstance()
{
    static QPointer<SendDataManager> manager;
    return manager;
}
} // namespace

SendDataManager *SendDataManager::instance()
{
    QPointer<SendDataManager> &manager = globalInstance();
    // The QPointer empties when the manager is deleted, so the next call makes a fresh one.
    if (!manager)
        manager = new SendDataManager;
    return manager;
}

void SendDataManager::forgetDevice(QObject *device)
{
    // Unlike instance(), this makes no manager: with none, there is nothing to forget.
    if (SendDataManager *manager = globalInstance())
        manager->removeDevice(device);
}

SendDataManager::SendDataManager(QObject *parent) : QObject(parent)
{
    watchdog.setInterval(1000);
    connect(&watchdog, &QTimer::timeout, this, &SendDataManager::onWDT);
}

SendDataManager::~SendDataManager() = default;

void SendDataManager::enqueue(const QList<Target> &devices, const QByteArray &payload, const OutcomeCb &outcome)
{
    for (const Target &target : devices) {
        // A target without its lifetime object or its item is skipped, and its outcome callback is
        // never called.
        if (!target.object || !target.item)
            continue;
        auto it = m_queues.find(target.object);
        if (it == m_queues.end()) {
            DeviceQueue queue;
            queue.object = target.object;
            queue.item = target.item;
            it = m_queues.insert(target.object, queue);
            m_order.append(target.object);
            // UniqueConnection: a device queued again after being dropped is not connected twice.
            connect(target.object, &QObject::destroyed, this, &SendDataManager::onDeviceDestroyed,
                    Qt::UniqueConnection);
        }
        it->payloads.append(Payload{payload, outcome});
    }
    pump();
}

void SendDataManager::removeDevice(QObject *device)
{
    if (!device)
        return;
    // Clearing this keeps endInFlight() from popping a payload off a list that is queued for the
    // same device later.
    if (device == m_inFlightDevice)
        m_inFlightDevice = nullptr;
    dropDevice(device);
}

int SendDataManager::pendingCount(QObject *device) const
{
    const auto it = m_queues.constFind(device);
    return it == m_queues.constEnd() ? 0 : it->payloads.size();
}

void SendDataManager::setWatchdogInterval(int milliseconds)
{
    watchdog.setInterval(milliseconds);
}

void SendDataManager::dropDevice(QObject *device)
{
    const auto it = m_queues.find(device);
    if (it == m_queues.end())
        return;
    // The list is copied before the erase, because the callbacks may enqueue again.
    const QList<Payload> dropped = it->payloads;
    m_queues.erase(it);
    m_order.removeAll(device);
    disconnect(device, &QObject::destroyed, this, &SendDataManager::onDeviceDestroyed);
    // The one in flight has handed its outcome on: it is told when it ends.
    for (const Payload &payload : dropped)
        if (payload.outcome)
            payload.outcome(device, Outcome::NotSent, 0);
}

void SendDataManager::onDeviceDestroyed(QObject *device)
{
    removeDevice(device);
}

// Sends head packets while idle. An acknowledgement that arrives while the
// packet is still being handed over (a synchronous answer) only completes
// it; this loop then sends the next one, so nothing recurses.
void SendDataManager::pump()
{
    if (m_pumping)
        return;
    m_pumping = true;
    while (!m_busy && !m_order.isEmpty())
        sendHead();
    // With nothing left to serve, any leftover entries are cleared.
    if (!m_busy && m_order.isEmpty())
        m_queues.clear();
    m_pumping = false;
}

void SendDataManager::sendHead()
{
    QObject *device = m_order.first();
    // Every device in m_order has an entry here, so this lookup inserts nothing.
    DeviceQueue &queue = m_queues[device];
    // An emptied QPointer means the device has been destroyed.
    if (!queue.object || queue.payloads.isEmpty()) {
        dropDevice(device);
        return;
    }
    bool ok = false;
    const uint address = queue.item->data(Qt::UserRole).toUInt(&ok);
    Payload &head = queue.payloads.first();
    QByteArray packet;
    packet.reserve(2 + head.bytes.size());
    packet.append(char(PT_DEVICE_SEND_DATA));
    // Address data that is not a number goes out as address 0.
    packet.append(char(ok ? quint8(address) : 0));
    packet.append(head.bytes);

    // Tokens start at 1, so 0 in m_inFlightToken can mean that nothing is in flight.
    const quint64 token = ++m_lastToken;
    m_inFlightToken = token;
    m_inFlightDevice = device;
    m_inFlightTarget = device;
    // Taking the callback out of the head payload means a dropDevice() during flight cannot also
    // report it as NotSent.
    m_inFlightOutcome.swap(head.outcome);
    m_busy = true;
    watchdog.start();

    QPointer<SendDataManager> self(this);
    emit sendPacket(packet, [self, token](const Packet &reply) {
        const uint8_t type = packetTypeOf(reply);
        // Returns false for packet types this request does not handle.
        if (type != PT_DEVICE_SEND_DATA_ACK && !isRefusal(type))
            return false;
        if (self)
            self->complete(token, type == PT_DEVICE_SEND_DATA_ACK ? Outcome::Answered : Outcome::Refused,
                           type == PT_DEVICE_SEND_DATA_ACK ? 0 : type);
        return true;
    });
}

void SendDataManager::endInFlight(Outcome outcome, uint8_t reply)
{
    watchdog.stop();
    m_busy = false;
    m_inFlightToken = 0;
    QObject *device = m_inFlightDevice;
    m_inFlightDevice = nullptr;
    QObject *target = m_inFlightTarget;
    m_inFlightTarget = nullptr;
    OutcomeCb done;
    done.swap(m_inFlightOutcome);
    // On a time-out, the waiting payloads are told NotSent first, and then the payload in flight
    // is told TimedOut below.
    if (outcome == Outcome::TimedOut) {
        // The device's waiting payloads go unsent.
        if (device)
            dropDevice(device);
    } else if (auto it = device ? m_queues.find(device) : m_queues.end(); it != m_queues.end()) {
        if (!it->payloads.isEmpty())
            it->payloads.removeFirst();
        if (it->payloads.isEmpty())
            dropDevice(device);
    }
    // Called last, with all in-flight state already cleared, so the callback may enqueue or remove
    // devices.
    if (done)
        done(target, outcome, reply);
}

void SendDataManager::complete(quint64 token, Outcome outcome, uint8_t reply)
{
    if (!m_busy || token != m_inFlightToken)
        return; // the answer to a packet given up earlier
    endInFlight(outcome, reply);
    pump();
}

void SendDataManager::onWDT()
{
    qWarning().noquote() << QStringLiteral("SendDataManager failed to send data");
    endInFlight(Outcome::TimedOut, 0);
    pump();
}
