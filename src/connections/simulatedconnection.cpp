/*
 * Plays a master and its radio devices from a simulation file. connectToMaster reads the file,
 * builds the master item from its "master" object and hands the "devices" array to applyDevices,
 * which matches each entry to an existing item by radio address or by serial number. The
 * FileFollower's change signal rereads the same path through fileUpdated. The master item's
 * requests reach sendPacket directly and are answered before the call returns. A master restart
 * stops the follower, drops every item and starts a one-shot timer whose time-out calls
 * connectToMaster again with the stored path; forceDisconnect stops both the follower and the
 * timer before releasing the items.
 */
#include "simulatedconnection.h"

#include "deviceclasses.h"
#include "deviceitem.h"
#include "hubroitem.h"
#include "hubrostatus.h"
#include "simulatedstate.h"
#include "simulationfile.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>

#include <cstring>
#include <utility>

namespace {
QJsonObject objectOf(const QJsonObject &parent, const char *key)
{
    return parent.value(QLatin1String(key)).toObject();
}

QJsonArray arrayOf(const QJsonObject &parent, const char *key)
{
    return parent.value(QLatin1String(key)).toArray();
}

// A function-local static shared by every instance; -1 means no override, so onMasterRestarted
// uses the time-out the master reports.
int &reconnectDelay()
{
    static int delay = -1;
    return delay;
}
} // namespace

void SimulatedConnection::setReconnectDelay(int ms)
{
    reconnectDelay() = ms;
}

SimulatedConnection::SimulatedConnection(QObject *parent)
    : Connection(parent)
    , m_serialCounter(FirstSimulatedSerial)
{
    // Zeroed before any file is read, so masterRecord() gives an all-zero record until a connect
    // succeeds.
    std::memset(&m_record, 0, sizeof m_record);
    // The follower's signal carries no path; fileUpdated rereads m_path whatever it is given.
    connect(&m_follower, &FileFollower::changed, this, [this] { fileUpdated(m_path); });
    // One try per restart: a reconnect that fails emits masterDisconnected and is not repeated.
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &SimulatedConnection::reconnect);
}

SimulatedConnection::~SimulatedConnection()
{
    // The follower stops first, so a file change cannot rebuild items while they are released.
    m_follower.stop();
    releaseItems();
}

bool SimulatedConnection::connectToMaster(ConnectionType type, const QString &address, MasterType masterType)
{
    if (type != Simulation) {
        m_errorString = tr("Wrong connection type for a simulation file");
        return false;
    }
    m_connectionType = Simulation;

    QString problem;
    const QJsonObject document = readSimulationFile(address, &problem);
    // readSimulationFile reports failure with an empty object and fills `problem`; an empty
    // document counts as a failure and leaves the connection's path and items as they were.
    if (document.isEmpty()) {
        m_errorString = problem;
        qWarning().noquote() << problem;
        return false;
    }
    m_errorString.clear();
    m_path = address;
    m_masterType = masterType;
    if (!m_follower.follow(m_path))
        qWarning().noquote() << QStringLiteral("Simulation file (%1) cannot be watched").arg(m_path);

    // A master item from an earlier connect is deleted through the event loop and replaced.
    if (m_master)
        m_master->deleteLater();
    m_record = masterRecordFromJson(objectOf(document, "master"));
    m_master = new HubroItem(m_record, false);
    m_master->setConnection(Simulation);
    // Direct connection: each request is answered inside the master item's emit, so its callback
    // runs before the emit returns.
    connect(m_master, &DeviceItem::sendPacket, this,
            qOverload<const QByteArray &, const ResponseCb &>(&SimulatedConnection::sendPacket), Qt::DirectConnection);
    HubroItem *master = m_master;
    // The lambda keeps the item it was made for: a connected signal from a master already replaced
    // is ignored.
    connect(m_master, &HubroItem::connected, this, [this, master] {
        if (m_master == master)
            emit masterConnected(m_master);
    });
    connect(m_master, &HubroItem::restarted, this, &SimulatedConnection::onMasterRestarted);

    // With the map emptied first, applyDevices makes every entry a new item.
    removeAllDevices();
    applyDevices(arrayOf(document, "devices"));
    return true;
}

void SimulatedConnection::fileUpdated(const QString &filename)
{
    Q_UNUSED(filename)
    if (!m_master)
        return;
    QString problem;
    const QJsonObject document = readSimulationFile(m_path, &problem);
    if (document.isEmpty()) {
        qWarning().noquote() << problem << QStringLiteral("- the simulation goes on unchanged");
        return;
    }
    m_record = masterRecordFromJson(objectOf(document, "master"));
    // Only with "refresh": "instant" does the master item take the new record at once; otherwise
    // only the PT_HUBRO_INFO answer changes.
    if (document.value(QLatin1String("refresh")).toString() == QLatin1String("instant"))
        m_master->updateHubroItem(m_record);
    applyDevices(arrayOf(document, "devices"));
    // Reset after each reread, so entries without a "serial" key are numbered from
    // FirstSimulatedSerial again, in file order, at every reread.
    m_serialCounter = FirstSimulatedSerial;
}

void SimulatedConnection::onMasterRestarted(int reconnectTimeout)
{
    // Nothing answers while the master reboots: its items go, as on a live link.
    m_follower.stop();
    removeAllDevices();
    releaseItems();
    // setReconnectDelay(0) makes the reconnect fire at the next timer pass; with -1 the master's
    // own reconnectTimeout is used.
    m_reconnectTimer.start(reconnectDelay() >= 0 ? reconnectDelay() : reconnectTimeout);
    emit masterRestarted(reconnectTimeout);
}

void SimulatedConnection::removeAllDevices()
{
    // Out of the list before anyone hears of their removal.
    const QMap<int, DeviceItem *> gone = std::exchange(m_devices, {});
    for (DeviceItem *item : gone) {
        emit deviceRemoved(item);
        item->deleteLater();
    }
}

void SimulatedConnection::reconnect()
{
    qDebug().noquote() << tr("Reconnection to %1").arg(m_path);
    // connectToMaster follows the file again and rebuilds the master and devices from it as it now
    // is.
    if (!connectToMaster(Simulation, m_path, m_masterType))
        emit masterDisconnected(); // the file no longer describes a master
}

void SimulatedConnection::applyDevices(const QJsonArray &devices)
{
    // Every item starts unaccounted; those no entry claims are removed at the end, so an entry
    // dropped from the file removes its device.
    QList<DeviceItem *> unaccounted = m_devices.values();
    for (const QJsonValue &element : devices) {
        const QJsonObject device = element.toObject();
        // One past the highest address in use, 0 for an empty map; with devices at 1 and 4 it is
        // 5.
        const int nextNumber = m_devices.isEmpty() ? 0 : m_devices.lastKey() + 1;
        deviceInfo_t record = deviceRecordFromJson(device, nextNumber, m_serialCounter);

        DeviceItem *item = m_devices.value(record.radioAddress, nullptr);
        // Not found by address: matched by serial number, and the record takes that item's
        // address, so the device keeps its place in the map.
        if (!item) {
            for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it) {
                if (it.value()->serialNumber() == record.serialNumber) {
                    item = it.value();
                    record.radioAddress = quint8(it.key());
                    break;
                }
            }
        }
        // A changed device type replaces the item: the old one is removed, announced and taken off
        // the master's radio count before the new one is made at the same address.
        if (!item || item->deviceType() != record.deviceType) {
            if (item) {
                item->deleteLater();
                m_devices.remove(record.radioAddress);
                emit deviceRemoved(item);
                m_master->radioDeviceDisconnected();
                unaccounted.removeAll(item);
            }
            item = createDeviceItem(record, false);
            m_devices.insert(record.radioAddress, item);
            // The master's count of radio devices follows the simulated ones, as on a live link.
            m_master->radioDeviceConnected();
            emit deviceConnected(item);
        }

        item->updateState(record, deviceStateFromJson(record.deviceType, objectOf(device, "extra")));
        unaccounted.removeAll(item);
        emit deviceStateChanged(ConnectionState(item->connectionState()));
    }

    // m_devices.key(gone) finds the address by searching the values.
    for (DeviceItem *gone : qAsConst(unaccounted)) {
        m_devices.remove(m_devices.key(gone));
        emit deviceRemoved(gone);
        m_master->radioDeviceDisconnected();
        gone->deleteLater();
    }
}

void SimulatedConnection::sendPacket(const QByteArray &data, const ResponseCb &cb)
{
    // An empty packet gets no reply, and its callback is never called.
    if (data.isEmpty())
        return;
    QByteArray reply;
    switch (quint8(data.at(0))) {
    case PT_HUBRO_INFO:
        // As the simulated master's type answers live: short for the 32-device master.
        reply = HubroStatus::statusAnswer(m_record);
        break;
    case PT_FW_READ_HEADER:
    case PT_HEADER_FIRMWARE_READ_REQ:
        reply = QByteArray(1, char(PT_TRY_AGAIN_LATER));
        break;
    case PT_CURRENT_STATUS_REQ:
        reply = QByteArray("\xC9\x00", 2);
        break;
    case PT_GET_DEV_INFO:
        // A simulated device answers with its record and state, as a live one
        // does (what a configuration export reads); any other number gets
        // the default answer.
        if (const DeviceItem *item = data.size() > 1 ? m_devices.value(quint8(data.at(1)), nullptr) : nullptr) {
            reply = char(PT_GET_DEV_INFO_ACK) + deviceInfoToBytes(item->deviceInfo()) + item->stateBlock();
            break;
        }
        Q_FALLTHROUGH();
    default:
        reply = data;
        // The request echoed with its first byte raised by one: a request starting 0x10 gets a
        // reply starting 0x11; 0xFF wraps to 0x00.
        reply[0] = char(quint8(data.at(0)) + 1);
        qDebug().noquote() << QStringLiteral("default response sent");
        break;
    }
    // Without a callback the reply is built and dropped.
    if (!cb)
        return;
    Packet packet;
    packet.data = reply;
    packet.request = data;
    packet.timestamp = QDateTime::currentMSecsSinceEpoch();
    cb(packet);
}

void SimulatedConnection::sendPacket(const QByteArray &data)
{
    sendPacket(data, ResponseCb());
}

bool SimulatedConnection::disconnectFromMaster()
{
    // Always succeeds.
    forceDisconnect();
    return true;
}

void SimulatedConnection::forceDisconnect()
{
    // A change of the file must not bring devices back without a master.
    m_follower.stop();
    // A pending reconnect would otherwise bring the master back after the disconnect.
    m_reconnectTimer.stop();
    releaseItems();
    emit masterDisconnected();
}

void SimulatedConnection::removeDevice(int address)
{
    Q_UNUSED(address)
}
