/*
 * Finds and refreshes the connected master's radio devices. When the master reports itself
 * connected, it asks for every address's device info once, then asks whether the master reads
 * events: an acknowledgement selects EventRead, where each timer tick reads one queued address or,
 * with an empty queue, asks for new events; any other answer selects Polling, where each tick
 * reads the next address of a ring walk. Every device-info answer goes through onDeviceInfo to
 * updateDevice, which creates or updates the DeviceItem. Refused reads are counted until one is
 * accepted, and a notice is shown while every address is refused. A master disconnect stops the
 * timer and clears all of this.
 */
#include "devicepoller.h"

#include "commandreport.h"
#include "connection.h"
#include "deviceclasses.h"
#include "deviceitem.h"
#include "hubroitem.h"
#include "hubrostatus.h"
#include "notices.h"

#include <QDebug>
#include <QPointer>
#include <QVersionNumber>

#include <algorithm>
#include <cstring>

namespace {
// Master feature: device-info answers carry the long record.
constexpr int LongRecordFeature = 4;
// First byte of the state block in a device-info answer.
constexpr int LongStateOffset = 22;
// First byte of the state block when the answers carry the short record.
constexpr int ShortStateOffset = 14;
// Answers shorter than this hold no device.
constexpr int MinDeviceAnswer = 12;
// Record bytes needed to read the device type (10) and link state (11).
constexpr int MinRecordBytes = 12;
// The notice of a master that refuses every device read.
const char *const ReadsRefusedKey = "device-reads-refused";

// One Intervals for every poller and the whole run; setIntervals changes what later
// setTimerInterval calls use.
DevicePoller::Intervals &currentIntervals()
{
    static DevicePoller::Intervals intervals;
    return intervals;
}

} // namespace

void DevicePoller::setIntervals(const Intervals &intervals)
{
    currentIntervals() = intervals;
}

DevicePoller::Intervals DevicePoller::intervals()
{
    return currentIntervals();
}

// The connection is used, not owned. The timer is not started here: onMasterConnected or
// onModeReply starts it.
DevicePoller::DevicePoller(Connection *connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
    registerPacketMetaTypes();
    registerConnectionMetaTypes();
    connect(&m_timer, &QTimer::timeout, this, &DevicePoller::poll);
}

DevicePoller::~DevicePoller()
{
    m_timer.stop();
}

// ---------------------------------------------------------------- reply reading

DevicePoller::DeviceInfoReply DevicePoller::readDeviceInfo(const QByteArray &data, bool hasCheckByte, bool longRecord)
{
    // An answer below MinDeviceAnswer keeps the default kind, which updateDevice treats as no
    // record.
    DeviceInfoReply result;
    if (data.size() < MinDeviceAnswer)
        return result;

    // The record starts at data byte 1, so it has payloadEnd - 1 bytes, capped at DeviceInfoSize
    // so the copy never runs past the record. Example: a payloadEnd of 20 copies data bytes 1 to
    // 19.
    const int payloadEnd = HubroStatus::replySize(data, hasCheckByte); // type byte included
    const int recordBytes = std::min(payloadEnd - 1, DeviceInfoSize);
    if (recordBytes < MinRecordBytes) {
        result.kind = DeviceInfoReply::Malformed;
        return result;
    }
    result.kind = DeviceInfoReply::Record;
    std::memcpy(&result.record, data.constData() + 1, size_t(recordBytes));
    // In a short answer, data byte 14 (ShortStateOffset) is record byte 13, so record bytes 13 to
    // 19 hold the state block, not record fields, and are zeroed.
    if (!longRecord) {
        auto *bytes = reinterpret_cast<quint8 *>(&result.record);
        std::fill(bytes + 13, bytes + 20, quint8(0));
    }
    const int stateOffset = longRecord ? LongStateOffset : ShortStateOffset;
    // The state is empty when the payload ends at or before its offset.
    if (payloadEnd > stateOffset)
        result.state = data.mid(stateOffset, payloadEnd - stateOffset);
    return result;
}

// Each set bit is one address, low bit first: bit b of data byte i is address 8 * (i - 1) + b.
// Example: data byte 2 equal to 0x05 yields addresses 8 and 10.
QList<quint8> DevicePoller::eventAddresses(const QByteArray &data, bool hasCheckByte)
{
    QList<quint8> addresses;
    const int payloadEnd = HubroStatus::replySize(data, hasCheckByte);
    quint8 address = 0;
    for (int i = 1; i < payloadEnd; ++i) {
        const quint8 bits = quint8(data.at(i));
        for (int bit = 0; bit < 8; ++bit, ++address) {
            if (bits & (1u << bit))
                addresses << address;
        }
    }
    return addresses;
}

// ---------------------------------------------------------------- connection

void DevicePoller::onMasterConnected()
{
    m_active = true;
    HubroItem *master = m_connection->master();
    if (!master)
        return;

    // master() is read again at each step, so the sweep stops if the master goes away while its
    // requests are being sent.
    for (int address = 0; m_connection->master() && address < m_connection->master()->maxDeviceCount(); ++address)
        requestDeviceInfo(address);
    if (!m_connection->master())
        return;

    const QVersionNumber hw = master->hardwareVersion();
    const QVersionNumber fw = master->firmwareVersion();
    bool ask = false;
    // Only masters with hardware major version 7 or more, or with a nonzero low byte in
    // deviceType, are asked about event reads, and only if their firmware version is not 0.0.
    if ((hw.segmentCount() > 0 && hw.majorVersion() >= 7) || (master->deviceType() & 0xFF) != 0)
        ask = fw != QVersionNumber(0, 0);

    if (!ask) {
        m_mode = Mode::Polling;
        qDebug().noquote() << QStringLiteral("m_mode = Mode::Polling;");
    } else {
        // The answer sets the mode and starts the timer in onModeReply.
        emit sendPacket(plainRequest(PT_NEW_EVENTS_READ), guarded(&DevicePoller::onModeReply));
    }

    setTimerInterval();
    // Without asking there is no answer to start the timer: polling starts now,
    // its ticks wait while the sweep is still on the link.
    if (!ask)
        m_timer.start();
}

void DevicePoller::setTimerInterval()
{
    const Intervals intervals = currentIntervals();
    switch (m_connection->connectionType()) {
    case Serial:
        // Serial and Kastrel choose their interval by mode. Bluetooth has a single interval. File
        // and Simulation keep the timer's current interval.
        m_timer.setInterval(m_mode == Mode::EventRead ? intervals.serialEventRead : intervals.serialPolling);
        break;
    case Kastrel:
        m_timer.setInterval(m_mode == Mode::EventRead ? intervals.kastrelEventRead : intervals.kastrelPolling);
        break;
    case Bluetooth:
        m_timer.setInterval(intervals.bluetooth);
        break;
    case File:
    case Simulation:
        break;
    }
}

void DevicePoller::onMasterDisconnected()
{
    // Late answers are dropped once m_active is false.
    m_timer.stop();
    m_active = false;
    // The refusals were this master's.
    m_refusedSinceTaken.clear();
    m_refusedDevices.clear();
    m_anyTaken = false;
    withdrawRefusal();
}

void DevicePoller::withdrawRefusal()
{
    if (!m_allRefusedTold)
        return;
    m_allRefusedTold = false;
    Notices::withdraw(QString::fromLatin1(ReadsRefusedKey));
}

void DevicePoller::forceReadData(int address)
{
    enqueue(quint8(address));
}

void DevicePoller::enqueue(quint8 address)
{
    // An address that is already waiting is not queued twice.
    if (!m_readQueue.contains(address))
        m_readQueue.enqueue(address);
}

bool DevicePoller::hasCheckByte() const
{
    return HubroStatus::replyHasCheckByte(m_connection->connectionType());
}

// A late answer that arrives after the poller is gone returns false instead of reaching a deleted
// object.
ResponseCb DevicePoller::guarded(bool (DevicePoller::*handler)(const Packet &))
{
    QPointer<DevicePoller> self(this);
    return [self, handler](const Packet &reply) { return self ? ((*self).*handler)(reply) : false; };
}

// ---------------------------------------------------------------- polling

void DevicePoller::poll()
{
    ConnectionInterface *link = m_connection->interface();
    // A tick does nothing while the link has any request pending, so requests never pile up behind
    // a slow link.
    if (!link || link->pendingCount() != 0)
        return;

    if (m_mode == Mode::EventRead) {
        if (m_readQueue.isEmpty())
            emit sendPacket(plainRequest(PT_NEW_EVENTS_READ), guarded(&DevicePoller::onNewEvents));
        else
            requestDeviceInfo(m_readQueue.dequeue());
        return;
    }

    HubroItem *master = m_connection->master();
    if (!master)
        return;
    const int count = master->maxDeviceCount();
    // Also after a master with more addresses than this one.
    if (m_currentAddress >= count - 1 || m_currentAddress < -1)
        m_currentAddress = -1;
    requestDeviceInfo(m_currentAddress + 1);
}

void DevicePoller::requestDeviceInfo(int address)
{
    QPointer<DevicePoller> self(this);
    emit sendPacket(packetBytes({PT_GET_DEV_INFO, quint8(address)}), [self, address](const Packet &reply) {
        return self ? self->onDeviceInfo(address, reply) : false;
    });
}

bool DevicePoller::onModeReply(const Packet &reply)
{
    // Any answer other than the acknowledgement, a refusal included, means Polling.
    m_mode = packetTypeOf(reply) == PT_NEW_EVENTS_READ_ACK ? Mode::EventRead : Mode::Polling;
    const bool events = m_mode == Mode::EventRead;
    qDebug().noquote() << QStringLiteral("mode =")
                       << (events ? QStringLiteral("Mode::EventRead") : QStringLiteral("Mode::Polling"));
    m_timer.start();
    // The answer's addresses count as any later answer's: an event the master
    // reported at this moment (a device removed, say) is not lost.
    if (events)
        onNewEvents(reply);
    return true;
}

bool DevicePoller::onNewEvents(const Packet &reply)
{
    if (!m_active)
        return false;
    const quint8 type = packetTypeOf(reply);
    if (type != PT_NEW_EVENTS_READ_ACK) {
        // As a master that never reads events: the ring walk reads the devices.
        if (isRefusal(type) && m_mode == Mode::EventRead) {
            qWarning().noquote() << QStringLiteral("Event read refused:") << packetTypeName(type)
                                 << QStringLiteral("mode = Mode::Polling");
            m_mode = Mode::Polling;
            setTimerInterval();
        }
        return false;
    }
    for (const quint8 address : eventAddresses(reply.data, hasCheckByte()))
        enqueue(address);
    return true;
}

bool DevicePoller::onDeviceInfo(int address, const Packet &reply)
{
    if (!m_active)
        return false;
    const quint8 type = packetTypeOf(reply);
    // The walk goes on past a refused address as past an answered one.
    m_currentAddress = quint8(address);
    if (type != PT_GET_DEV_INFO_ACK) {
        onReadRefused(m_currentAddress, type);
        return false;
    }
    onReadAccepted(m_currentAddress);
    // An acknowledgement too short to hold a device means the address is empty, and its item is
    // removed locally.
    if (reply.data.size() < MinDeviceAnswer) {
        // Nobody at this address (any more).
        m_connection->removeDeviceLocally(m_currentAddress);
        return true;
    }
    updateDevice(reply);
    return true;
}

void DevicePoller::onReadRefused(int address, quint8 reply)
{
    const QString name = QString::fromLatin1(packetTypeName(reply));
    qDebug().noquote() << QStringLiteral("Device info of #%1 refused:").arg(address) << name;
    // Keyed by address, so repeated refusals of one address count once. Example: on a 32-device
    // master, 32 different addresses refused with no accepted read between them trigger the
    // notice.
    m_refusedSinceTaken.insert(address, name);
    // Once the master has read some device, each address it refuses is
    // logged (once); before, they wait: all refused are told together.
    if (m_anyTaken && !m_allRefusedTold)
        logRefusedDevice(address, name);
    HubroItem *master = m_connection->master();
    if (m_allRefusedTold || !master || m_refusedSinceTaken.size() < master->maxDeviceCount())
        return;
    m_allRefusedTold = true;
    qWarning().noquote() << QStringLiteral("The master refuses to read every radio device:") << name;
    Notices::tell(QMessageBox::Warning,
                  tr("The master refuses to read its radio devices (%1).").arg(CommandReport::refusalText(reply)),
                  tr("Radio devices"), tr("No device can be listed or refreshed while it refuses."),
                  QString::fromLatin1(ReadsRefusedKey));
}

void DevicePoller::logRefusedDevice(int address, const QString &answer)
{
    // Logged once per address until that address is read again.
    if (m_refusedDevices.contains(address))
        return;
    m_refusedDevices.insert(address);
    qWarning().noquote() << QStringLiteral("Device #%1: the master refused to read it (%2)").arg(address).arg(answer);
}

void DevicePoller::onReadAccepted(int address)
{
    // On the first accepted read after connecting, the refusals that were held back are logged,
    // unless the notice has already covered them.
    if (!m_anyTaken) {
        m_anyTaken = true;
        if (!m_allRefusedTold) {
            for (auto it = m_refusedSinceTaken.cbegin(); it != m_refusedSinceTaken.cend(); ++it)
                logRefusedDevice(it.key(), it.value());
        }
    }
    // Any accepted read restarts the count toward the notice.
    m_refusedSinceTaken.clear();
    if (m_refusedDevices.remove(address))
        qInfo().noquote() << QStringLiteral("Device #%1 is read again").arg(address);
    if (m_allRefusedTold) {
        qInfo().noquote() << QStringLiteral("The master reads its radio devices again");
        withdrawRefusal();
    }
}

void DevicePoller::updateDevice(const Packet &reply)
{
    HubroItem *master = m_connection->master();
    // The long record is read only from masters that report feature 4.
    const bool longRecord = master && master->supportsFeature(LongRecordFeature);
    const DeviceInfoReply answer = readDeviceInfo(reply.data, hasCheckByte(), longRecord);
    if (answer.kind != DeviceInfoReply::Record) {
        qDebug().noquote() << QStringLiteral("Short device info answer:") << reply.data.toHex(' ');
        return;
    }
    const deviceInfo_t &record = answer.record;
    // Records with device type 0 or 1, or with link state 0, make or update no item.
    if (record.deviceType == 0 || record.deviceType == 1 || record.linkState == 0)
        return;

    // An item that already exists at this radio address is reused. A new one is announced through
    // deviceConnected, which DeviceConnection stores, and its forceReadData requests go into the
    // read queue.
    DeviceItem *item = m_connection->device(record.radioAddress);
    if (!item) {
        item = createDeviceItem(record, m_connection->masterType() == MasterTrombel);
        connect(item, &DeviceItem::forceReadData, this, &DevicePoller::forceReadData);
        emit deviceConnected(item);
    }
    // deviceStateChanged is emitted only when updateState actually changed the connection state.
    const int before = item->connectionState();
    item->updateState(record, answer.state);
    if (item->connectionState() != before)
        emit deviceStateChanged(ConnectionState(item->connectionState()));
}
