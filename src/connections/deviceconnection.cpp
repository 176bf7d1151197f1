#include "deviceconnection.h"

#include "blelibraries.h"
#include "commandreport.h"
#include "configurationjson.h"
#include "deviceitem.h"
#include "framelogtext.h"
#include "hubrostatus.h"
#include "serialconnectioninterface.h"
#include "serialthreadworker.h"
#include "tetherinterface.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {
// Largest remaining counts seen in the master's core-update packets, for the
// whole program run.
quint32 busyCounter = 0;
quint32 verifyCounter = 0;
quint32 eraseCounter = 0;

// The stage a progress packet of the master's update counts (its core
// update's or its upload mode's busy answer), or -1.
int progressStage(uint8_t type)
{
    switch (type) {
    case PT_FW_UPDATE_ERASE:
    case PT_FW_ERASE_BUSY:
        return FirmwareUploadTypes::Erasing;
    case PT_FW_CHECK_ERASE_BUSY:
        return FirmwareUploadTypes::CheckingErase;
    case PT_FW_UPDATE_BUSY:
        return FirmwareUploadTypes::Writing;
    case PT_FW_UPDATE_VERIFY:
    case PT_FW_VERIFY_BUSY:
        return FirmwareUploadTypes::Verifying;
    default:
        return -1;
    }
}

DeviceConnection::Timings &currentTimings()
{
    static DeviceConnection::Timings timings;
    return timings;
}

} // namespace

quint32 DeviceConnection::remainingCount(const QByteArray &data)
{
    quint32 value = 0;
    for (int i = 0; i < 4 && 1 + i < data.size(); ++i)
        value |= quint32(quint8(data.at(1 + i))) << (8 * i);
    return value;
}

void DeviceConnection::setTimings(const Timings &timings)
{
    currentTimings() = timings;
}

DeviceConnection::Timings DeviceConnection::timings()
{
    return currentTimings();
}

DeviceConnection::DeviceConnection(QObject *parent)
    : Connection(parent)
    , m_poller(this)
{
    connect(&m_poller, &DevicePoller::deviceConnected, this, &DeviceConnection::onDeviceConnected);
    connect(&m_poller, &DevicePoller::deviceStateChanged, this, &Connection::deviceStateChanged);
    connect(this, &Connection::masterConnected, &m_poller, &DevicePoller::onMasterConnected);
    connect(this, &Connection::masterDisconnected, &m_poller, &DevicePoller::onMasterDisconnected);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &DeviceConnection::reconnect);
    m_rereadTimer.setSingleShot(true);
    connect(&m_rereadTimer, &QTimer::timeout, this, [this] {
        if (m_interface)
            readMasterDevice();
    });
}

DeviceConnection::~DeviceConnection()
{
    m_reconnectTimer.stop();
    m_rereadTimer.stop();
    m_poller.disconnect(this);
    disconnect(this, nullptr, &m_poller, nullptr);
    releaseInterface();
    releaseItems();
}

// ---------------------------------------------------------------- opening

bool DeviceConnection::connectToMaster(ConnectionType type, const QString &address, MasterType masterType)
{
    releaseInterface();
    m_errorString.clear();

    switch (type) {
    case Serial:
    case Kastrel: {
        auto *link = new SerialConnectionInterface(type, masterType);
        const Timings t = currentTimings();
        if (t.transmitTimeout > 0 || t.sendGap >= 0)
            link->setTimingsForTesting(t.transmitTimeout > 0 ? t.transmitTimeout : link->transmitTimeout(),
                                       t.sendGap >= 0 ? t.sendGap : SerialThreadWorker::SendGapMs);
        m_interface = link;
        break;
    }
    case Bluetooth:
        if (BleLibraries::available()) {
            auto *link = new TetherInterface(address);
            link->setQuiet(true);
            m_interface = link;
        } else {
            // This build has no BLE libraries.
            qWarning().noquote() << QStringLiteral("Connection type") << connectionTypeText(type)
                                 << QStringLiteral("is not available");
        }
        break;
    case File:
    case Simulation:
        qWarning().noquote() << QStringLiteral("Connection type") << connectionTypeText(type)
                             << QStringLiteral("is unsupported");
        break;
    }
    if (!m_interface)
        return false;

    // A BLE connect waits in event loops: the interface may be let go meanwhile.
    QPointer<DeviceConnection> self(this);
    QPointer<ConnectionInterface> link(m_interface);
    const bool opened = m_interface->connectToDevice(address);
    if (!self)
        return false;
    if (!link || link != m_interface)
        return false;
    if (!opened) {
        qDebug().noquote() << QStringLiteral("Failed to connect to") << address;
        m_errorString = m_interface->errorString();
        releaseInterface();
        return false;
    }
    qDebug().noquote() << QStringLiteral("Successfully connected to") << address;
    m_errorString.clear();
    m_lostTold = false;
    m_connectionType = type;
    m_masterType = masterType;
    QTimer::singleShot(0, this, [this] {
        if (m_interface)
            readMasterDevice();
    });
    connect(m_interface, &ConnectionInterface::unsolicitedPacket, this, &DeviceConnection::onUnsolicitedPacket);
    connect(m_interface, &ConnectionInterface::connectionLost, this, &DeviceConnection::onInterfaceConnectionLost);
    if (auto *tether = tetherInterface()) {
        // Not open before the library reports it ready: the state checks say when.
        connect(tether, &TetherInterface::statusChanged, this, &DeviceConnection::onTetherStatusChanged);
        QTimer::singleShot(TetherInterface::timings().stateCheck, tether, &TetherInterface::checkConnectionState);
        return true;
    }
    return m_interface->isOpen();
}

TetherInterface *DeviceConnection::tetherInterface() const
{
    return m_connectionType == Bluetooth ? qobject_cast<TetherInterface *>(m_interface) : nullptr;
}

void DeviceConnection::onTetherStatusChanged(int status)
{
    static const char *const names[] = {"Disconnected", "Error", "Connected", "Discovered", "Ready"};
    const QString name = status >= 0 && status < 5 ? QString::fromLatin1(names[status]) : QString::number(status);
    const QString head = tr("TetherInterface::statusChanged (%1): ").arg(name);
    switch (status) {
    case TetherDisconnected:
        qWarning().noquote() << head + tr("Connection lost");
        break;
    case TetherError:
        qWarning().noquote() << head + tr("Error occurred");
        break;
    case TetherConnected:
        qDebug().noquote() << head + tr("BLE device connected");
        break;
    case TetherDiscovered:
        qDebug().noquote() << head + tr("BLE interface ready");
        break;
    case TetherReady:
        qDebug().noquote() << head + tr("Try to readMasterDevice()");
        readMasterDevice();
        break;
    default:
        break;
    }
}

void DeviceConnection::readMasterDevice()
{
    emit masterRequested();
    if (!m_interface)
        return;
    QPointer<DeviceConnection> self(this);
    m_interface->sendPacket(plainRequest(PT_HUBRO_INFO),
                            [self](const Packet &reply) { return self ? self->createMaster(reply) : false; });
}

bool DeviceConnection::createMaster(const Packet &reply)
{
    // A late answer of a link already let go makes no master.
    if (!m_interface)
        return false;
    const uint8_t type = packetTypeOf(reply);
    if (isCoreUpdatePacket(type) || isUploadBusyPacket(type)) {
        // Busy with its own firmware update: not read now. The answer counts
        // as the update's packets do; its end reads the master again, once:
        // a master that answers with the end again is not asked again.
        qInfo().noquote() << QStringLiteral("Status request answered from the firmware-update mode:")
                          << packetTypeName(type);
        const bool endAgain = type == PT_FW_UPDATE_ACK && m_statusAnsweredDone;
        m_statusAnsweredDone = type == PT_FW_UPDATE_ACK;
        if (endAgain) {
            failUpdate(tr("The master reports the end of its firmware update again instead of its status, and is "
                          "not asked again. Close the device, and open it again once the master has restarted."));
            return false;
        }
        followUpdatePacket(reply, true);
        return false;
    }
    m_statusAnsweredDone = false;
    if (isCoreUpdateError(type)) {
        // Its update failed: no refusal; the link stays for a new attempt.
        failUpdate(updateFailureText(type));
        return false;
    }
    if (type != PT_HUBRO_INFO_ACK) {
        // Nothing goes without the master's status: the link ends, and says why.
        qWarning().noquote() << QStringLiteral("Status request refused:") << packetTypeName(type);
        endAsLost(tr("The master refused to report its status (%1): it cannot be read.")
                      .arg(CommandReport::refusalText(type)));
        return false;
    }
    // The record is as long as the answering master's type needs: the
    // 32-device master's short answer counts, anything shorter does not.
    const uint8_t answeringType = reply.data.size() > 1 ? uint8_t(reply.data.at(1)) : 0;
    const std::optional<hubroInfo_t> record = HubroStatus::recordFromStatusAnswer(
        reply.data, answeringType, HubroStatus::replyHasCheckByte(m_connectionType));
    if (!record) {
        qWarning().noquote() << QStringLiteral("Status answer too short:") << reply.data.size()
                             << QStringLiteral("bytes");
        // No master can be made from it: the link ends, and says why.
        endAsLost(tr("The master's status answer is too short (%1 bytes): the master cannot be read.")
                      .arg(reply.data.size()));
        return false;
    }

    if (m_master) {
        // Read again (the end of a core update): the old master and its devices
        // leave the window as on a disconnect, while they are still whole; the
        // new master's devices are read again when it reports itself connected.
        emit masterDisconnected();
        releaseItems();
    }
    m_masterUpdating = false;
    m_attempt = UpdateAttempt();
    m_master = new HubroItem(*record, m_masterType == MasterTrombel);
    m_master->setConnection(m_connectionType);

    connect(m_master, &DeviceItem::sendPacket, m_interface, &ConnectionInterface::sendPacket);
    connect(m_master, &HubroItem::connected, this, &DeviceConnection::onMasterItemConnected);
    connect(m_master, &HubroItem::restarted, this, &DeviceConnection::onMasterRestarted);
    connect(m_master, &HubroItem::masterDisconnect, this, &DeviceConnection::forceDisconnect);
    connect(m_master, &HubroItem::connectRefused, this, &DeviceConnection::endAsLost);
    connect(m_master, &HubroItem::updateFailureAnswered, this,
            [this](quint8 answer) { failUpdate(updateFailureText(answer)); });
    connect(m_master, &HubroItem::updateAnswered, this,
            [this](const Packet &answer) { followUpdatePacket(answer, false); });
    // A settings reset restarts the master: the BLE link gives up without a box.
    connect(m_master, &HubroItem::settingsResetStarted, this, [this] {
        if (TetherInterface *tether = tetherInterface())
            tether->setQuiet(true);
    });
    connect(&m_poller, &DevicePoller::deviceConnected, m_master, &HubroItem::radioDeviceConnected);
    connect(&m_poller, &DevicePoller::deviceRemoved, m_master, &HubroItem::radioDeviceDisconnected);
    return true;
}

void DeviceConnection::onMasterItemConnected()
{
    // Empty on a new connection; when the same master reports itself connected
    // again (after a password removal) the devices already known stay listed.
    m_devicesJArray = QJsonArray();
    for (DeviceItem *item : qAsConst(m_devices))
        m_devicesJArray.append(deviceToJson(item->deviceInfo()));
    if (TetherInterface *tether = tetherInterface())
        tether->setQuiet(false);
    if (m_interface)
        connect(&m_poller, &DevicePoller::sendPacket, m_interface, &ConnectionInterface::sendPacket,
                Qt::UniqueConnection);
    emit masterConnected(m_master);
}

void DeviceConnection::onDeviceConnected(DeviceItem *device)
{
    const int key = device->deviceId();
    DeviceItem *older = m_devices.value(key, nullptr);
    if (older && older != device)
        removeDeviceLocally(key); // one item and one JSON object per device number
    m_devices.insert(key, device);
    if (m_interface)
        connect(device, &DeviceItem::sendPacket, m_interface, &ConnectionInterface::sendPacket, Qt::UniqueConnection);
    emit deviceConnected(device);
    m_devicesJArray.append(deviceToJson(device->deviceInfo()));
}

// ---------------------------------------------------------------- removing and closing

void DeviceConnection::removeDevice(int address)
{
    if (!m_interface)
        return;
    QByteArray request = plainRequest(PT_DELETE_DEVICE);
    request.append(char(quint8(address)));
    QPointer<DeviceConnection> self(this);
    m_interface->sendPacket(request, [self, address](const Packet &reply) {
        if (!self || packetTypeOf(reply) != PT_DELETE_DEVICE_ACK)
            return false;
        self->removeDeviceLocally(address);
        return true;
    });
}

bool DeviceConnection::disconnectFromMaster()
{
    m_reconnectTimer.stop();
    if (!isConnected())
        return true;
    if (m_master && !m_master->prepareDisconnect())
        return false;
    for (DeviceItem *item : qAsConst(m_devices)) {
        if (!item->prepareDisconnect())
            return false;
    }
    emit masterDisconnected();
    releaseItems();
    releaseInterface();
    qDebug().noquote() << QStringLiteral("Successfully disconnected");
    return true;
}

void DeviceConnection::forceDisconnect()
{
    releaseItems();
    releaseInterface();
    qDebug().noquote() << QStringLiteral("Successfully forced disconnected");
    emit masterDisconnected();
}

void DeviceConnection::releaseInterface()
{
    // What the master's update mode said belongs to this link.
    m_rereadTimer.stop();
    m_masterUpdating = false;
    m_statusAnsweredDone = false;
    m_endTold = false;
    m_attempt = UpdateAttempt();
    if (!m_interface)
        return;
    m_interface->disconnect(this);
    m_interface->disconnectFromDevice();
    m_interface->deleteLater();
    m_interface = nullptr;
}

void DeviceConnection::onInterfaceConnectionLost()
{
    if (m_master)
        m_master->onConnectionClosing();
    disconnectFromMaster();
    tellLost();
}

void DeviceConnection::endAsLost(const QString &why)
{
    m_errorString = why;
    // Its questions close and their answers send nothing, as on a lost link.
    if (m_master)
        m_master->onConnectionClosing();
    // Out of the reply's callback; the connection then goes down as a lost one.
    QTimer::singleShot(0, this, [this] {
        if (m_interface)
            tellLost();
    });
}

void DeviceConnection::tellLost()
{
    // Once per link, whichever way it ended first.
    if (m_lostTold)
        return;
    m_lostTold = true;
    // Told before the connection goes down (a master that could not be read
    // is still there, for whoever says why); then it goes down by itself, and
    // masterDisconnected reaches every job and manager, with or without a window.
    const QPointer<DeviceConnection> self(this);
    const ConnectionInterface *lostLink = m_interface;
    emit connectionLost();
    if (self && m_interface && m_interface == lostLink)
        forceDisconnect();
}

// ---------------------------------------------------------------- reboot

void DeviceConnection::onMasterRestarted(int reconnectTimeout)
{
    // Keeps the whole address: "port:bus" on the wired bus.
    m_address = portName();
    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.start(reconnectTimeout);
    releaseItems();
    releaseInterface();
    emit masterRestarted(reconnectTimeout);
}

void DeviceConnection::reconnect()
{
    qDebug().noquote() << tr("Reconnection to %1").arg(m_address);
    if (!connectToMaster(m_connectionType, m_address, m_masterType))
        emit masterDisconnected(); // the master did not come back
}

void DeviceConnection::breakReconnect()
{
    m_reconnectTimer.stop();
    qDebug().noquote() << tr("Reconnect breaked");
}

// ---------------------------------------------------------------- core update

int DeviceConnection::updateProgress(quint32 &counter, quint32 remaining)
{
    counter = std::max(counter, remaining);
    if (counter == 0)
        return 100;
    return int(100.0f - float(remaining) / float(counter) * 100.0f);
}

void DeviceConnection::resetUpdateCountersForTesting()
{
    busyCounter = verifyCounter = eraseCounter = 0;
}

bool DeviceConnection::startsNewAttempt(const UpdateAttempt &attempt, uint8_t type, quint32 remaining)
{
    if (type == PT_FW_UPDATE_START)
        return true;
    const int stage = progressStage(type);
    if (stage < 0)
        return false;
    if (stage < attempt.lastStage)
        return true; // back to an earlier stage
    const auto last = attempt.lastRemaining.constFind(type);
    return last != attempt.lastRemaining.constEnd() && remaining > *last; // counting starts over
}

void DeviceConnection::followUpdatePacket(const Packet &packet, bool statusAnswer)
{
    const uint8_t type = packetTypeOf(packet);
    const quint32 remaining = remainingCount(packet.data);
    bool triedAgain = false;
    if (startsNewAttempt(m_attempt, type, remaining)) {
        triedAgain = m_attempt.failureTold;
        if (triedAgain)
            qInfo().noquote() << QStringLiteral("The master tries its firmware update again:")
                              << packetTypeName(type);
        m_attempt = UpdateAttempt();
    }
    const int stage = progressStage(type);
    if (stage >= 0) {
        m_attempt.lastStage = stage;
        m_attempt.lastRemaining.insert(type, remaining);
    }
    if (type != PT_FW_UPDATE_ACK) {
        // Still at work: a later end is an end again.
        m_endTold = false;
        if (!statusAnswer)
            m_statusAnsweredDone = false;
    }
    // An attempt whose failure was told stays failed while the master goes on
    // reporting it (errors between its progress): no updating again.
    if (!m_attempt.failureTold) {
        // A master not read yet that reports its update is updating; one
        // connected is read again at the end. A master trying again after a
        // failure is updating again from its start on, read or not.
        if (statusAnswer || triedAgain || (!m_master && !m_masterUpdating))
            enterUpdating();
    }
    followCoreUpdate(packet, statusAnswer);
}

void DeviceConnection::followUpdateEnd(bool statusAnswer)
{
    if (!m_endTold) {
        m_endTold = true;
        qDebug().noquote() << QStringLiteral("update ack");
        // Read 10 s after the first end, however often the master repeats it.
        if (!m_rereadTimer.isActive())
            m_rereadTimer.start(currentTimings().rereadAfterUpdate);
        emit masterCoreUpdateProgress(FirmwareUploadTypes::Finished, 100);
    } else if (statusAnswer && !m_rereadTimer.isActive()) {
        // The master read after its end answered with the end: asked once more.
        qDebug().noquote() << QStringLiteral("update ack again; the master is read once more");
        m_rereadTimer.start(currentTimings().rereadAfterUpdate);
    } else {
        qDebug().noquote() << QStringLiteral("update ack again; the first one's reading stands");
    }
}

void DeviceConnection::reportProgress(quint32 &counter, FirmwareUploadTypes::uploadStatus_t stage,
                                      const QString &text, const QByteArray &data)
{
    const int percent = updateProgress(counter, remainingCount(data));
    // The failure of this attempt stands until a new one starts or the
    // update ends: what the master goes on counting is not shown as progress.
    if (m_attempt.failureTold) {
        qDebug().noquote() << text << percent << QStringLiteral("(not shown: the attempt failed)");
        return;
    }
    qDebug().noquote() << text << percent;
    emit masterCoreUpdateProgress(stage, percent);
}

void DeviceConnection::followCoreUpdate(const Packet &packet, bool statusAnswer)
{
    switch (packetTypeOf(packet)) {
    case PT_FW_UPDATE_ACK:
        followUpdateEnd(statusAnswer);
        break;
    case PT_FW_UPDATE_BUSY:
        reportProgress(busyCounter, FirmwareUploadTypes::Writing, QStringLiteral("update busy"), packet.data);
        break;
    case PT_FW_UPDATE_VERIFY:
        reportProgress(verifyCounter, FirmwareUploadTypes::Verifying, QStringLiteral("verify"), packet.data);
        break;
    case PT_FW_UPDATE_ERASE:
        reportProgress(eraseCounter, FirmwareUploadTypes::Erasing, QStringLiteral("erase"), packet.data);
        break;
    // The upload mode's counts are the attempt's own: a later upload is not
    // measured against an earlier, larger one.
    case PT_FW_ERASE_BUSY:
        reportProgress(m_attempt.uploadCounters[PT_FW_ERASE_BUSY], FirmwareUploadTypes::Erasing,
                       QStringLiteral("erase busy"), packet.data);
        break;
    case PT_FW_CHECK_ERASE_BUSY:
        reportProgress(m_attempt.uploadCounters[PT_FW_CHECK_ERASE_BUSY], FirmwareUploadTypes::CheckingErase,
                       QStringLiteral("check erase busy"), packet.data);
        break;
    case PT_FW_VERIFY_BUSY:
        reportProgress(m_attempt.uploadCounters[PT_FW_VERIFY_BUSY], FirmwareUploadTypes::Verifying,
                       QStringLiteral("verify busy"), packet.data);
        break;
    default: // the start and the stages' ends say nothing
        break;
    }
}

void DeviceConnection::enterUpdating()
{
    m_masterUpdating = true;
    emit masterUpdating();
}

void DeviceConnection::failUpdate(const QString &why)
{
    m_rereadTimer.stop();
    m_endTold = false;
    m_masterUpdating = false;
    // Once an attempt: the same error again (a copy, a repeated answer, errors
    // between the progress it goes on reporting) says nothing new.
    if (std::exchange(m_attempt.failureTold, true))
        return;
    qWarning().noquote() << why;
    emit masterUpdateFailed(why);
}

QString DeviceConnection::updateFailureText(uint8_t type)
{
    QString what;
    switch (type) {
    case PT_FW_UPDATE_TIMEOUT:
        what = tr("its time ran out");
        break;
    case PT_FW_UPDATE_DATA_ERROR:
        what = tr("bad firmware data");
        break;
    case PT_FW_UPDATE_TASK_CREATE_ERROR:
        what = tr("the update could not start");
        break;
    default:
        what = tr("update error");
        break;
    }
    return tr("The master reports that its firmware update failed (%1, %2).")
        .arg(what, QString::fromLatin1(packetTypeName(type)));
}

void DeviceConnection::onUnsolicitedPacket(const Packet &packet)
{
    const QString hex = QString::fromLatin1(packetLogHex(packet.data, ' '));
    qDebug().noquote() << QStringLiteral("unsolicited packet") << hex;
    // The master's answer to a copy of a request the link sent again (its
    // first answer came late): answered already, and no message of the
    // master's own, such as the end of its own update.
    if (!packet.request.isEmpty()) {
        qDebug().noquote() << QStringLiteral("a request sent again answered again; left alone");
        return;
    }
    const uint8_t type = packetTypeOf(packet);
    if (type == PT_FW_UPLOAD_READY) {
        emit startUpload();
    } else if (isCoreUpdatePacket(type)) {
        followUpdatePacket(packet, false);
    } else if (isCoreUpdateError(type)) {
        failUpdate(updateFailureText(type));
    } else {
        qDebug().noquote() << QStringLiteral("unsolicited packet") << hex;
    }
}
