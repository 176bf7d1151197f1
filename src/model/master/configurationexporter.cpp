/*
 * Reads a master and its devices into a JSON document through a chain of requests, and saves the
 * document. writeHeader() writes the header keys and sends the info request. request() wraps each
 * handler in a TransferChain callback that filters replies by type. The kind's exportMaster()
 * leads to requestNextDevice(), and each exportDevices() reply asks for the next number until the
 * list is empty or the last device number is reached. finish() and fail() both stop the chain
 * before they signal. saveToFile() takes a flock lock on the target and writes through QSaveFile.
 */
#include "configurationexporter.h"

#include "commandreport.h"
#include "configurationjson.h"
#include "configurationtransfer.h"
#include "devicesettings.h"
#include "hubroitem.h"
#include "hubrostatus.h"
#include "masterjson.h"
#include "qtpropertybrowser.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Holds an exclusive lock on an existing file while it lives. Busy when
// another opener holds one: a window working on that configuration file, in
// this process or another.
class TargetLock
{
public:
    explicit TargetLock(const QString &path)
    {
        // Non-blocking, so that a pipe or device under the name cannot hang the window.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        // When the file does not exist, open fails and the lock is neither held nor busy, so a new
        // file can be saved. A lock error other than EWOULDBLOCK also leaves m_busy false.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            m_busy = errno == EWOULDBLOCK;
    }
    ~TargetLock()
    {
        // Closing the descriptor releases the flock lock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TargetLock(const TargetLock &) = delete;
    TargetLock &operator=(const TargetLock &) = delete;

    bool isBusy() const { return m_busy; }

private:
    int m_fd = -1;
    bool m_busy = false;
};

// Any device type but 0 reads the full status record.
constexpr uint8_t FullRecordType = 40;

} // namespace

ConfigurationExporter::ConfigurationExporter(const QList<int> &deviceNumbers, int lastDeviceNumber,
                                             QObject *parent)
    : QObject(parent),
      m_lastDeviceNumber(lastDeviceNumber),
      m_pendingDevices(deviceNumbers),
      m_chain(this)
{
    registerPacketMetaTypes();
    connect(&m_chain, &TransferChain::timedOut, this,
            [this] { fail(tr("The master did not answer while the configuration was read")); });
}

bool ConfigurationExporter::isRunning() const
{
    return m_chain.isRunning();
}

bool ConfigurationExporter::replyHasCheckByte() const
{
    const auto *master = qobject_cast<const HubroItem *>(parent());
    // Without a HubroItem parent, a serial link is assumed.
    return HubroStatus::replyHasCheckByte(master ? master->connectionType() : Serial);
}

void ConfigurationExporter::writeHeader()
{
    // A second call only logs, so the document is never restarted mid-run.
    if (m_started) {
        qWarning().noquote() << tr("The configuration export has already run");
        return;
    }
    m_started = true;
    m_document.insert(QStringLiteral("created"), QDateTime::currentDateTime().toString());
    m_document.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    QJsonObject configurator;
    configurator.insert(QStringLiteral("version"), QCoreApplication::applicationVersion());
    configurator.insert(QStringLiteral("application"), QCoreApplication::applicationFilePath());
    m_document.insert(QStringLiteral("configurator"), configurator);

    // The chain must be running before the first request is made.
    m_chain.begin();
    request(plainRequest(PT_HUBRO_INFO), PT_HUBRO_INFO_ACK, &ConfigurationExporter::exportMaster);
}

void ConfigurationExporter::request(const QByteArray &request, quint8 answer,
                                    void (ConfigurationExporter::*handler)(const QByteArray &))
{
    const ResponseCb cb = m_chain.request([this, answer, handler](const Packet &reply) {
        const quint8 type = packetTypeOf(reply);
        // Returning true marks the reply as handled, so the run ends with the master's reason and
        // no time-out follows.
        if (isRefusal(type)) {
            // Asking again gets the same answer: the run ends now, with the master's reason.
            fail(tr("The master refused to give its configuration: %1").arg(CommandReport::refusalText(type)));
            return true;
        }
        // Returning false leaves the request open, and only the time-out ends it. A wrong type is
        // logged only for device-information replies.
        if (type != answer) {
            if (answer == PT_GET_DEV_INFO_ACK)
                qWarning().noquote() << tr("readDeviceInfo responce error ") + QString::number(type);
            return false;
        }
        (this->*handler)(reply.data.left(HubroStatus::replySize(reply.data, replyHasCheckByte())));
        return true;
    });
    emit sendPacket(request, cb);
}

void ConfigurationExporter::requestNextDevice()
{
    if (m_pendingDevices.isEmpty()) {
        finish();
        return;
    }
    // takeFirst() shrinks pendingDevices(). The packet is two bytes: the type and the number, cut
    // to 8 bits.
    const int number = m_pendingDevices.takeFirst();
    QByteArray packet(1, char(PT_GET_DEV_INFO));
    packet.append(char(quint8(number)));
    request(packet, PT_GET_DEV_INFO_ACK, &ConfigurationExporter::exportDevices);
}

bool ConfigurationExporter::takeStatusRecord(const QByteArray &reply, uint8_t askingType, hubroInfo_t *record)
{
    const std::optional<hubroInfo_t> read = HubroStatus::recordFromStatusAnswer(reply, askingType, false);
    if (!read) {
        fail(tr("The master's status answer is too short"));
        return false;
    }
    *record = *read;
    return true;
}

bool ConfigurationExporter::takeDeviceRecord(const QByteArray &reply, deviceInfo_t *info)
{
    // Both kinds end the export at a reply too short for a record.
    if (reply.size() <= DeviceInfoSize) {
        finish();
        return false;
    }
    deviceInfoFromBytes(reply, 1, info);
    return true;
}

void ConfigurationExporter::appendDevice(const QJsonObject &device)
{
    // The array is taken out as a copy, extended and stored back; appending to the copy alone
    // would change nothing.
    QJsonArray devices = m_document.value(QStringLiteral("devices")).toArray();
    devices.append(device);
    m_document.insert(QStringLiteral("devices"), devices);
}

void ConfigurationExporter::continueAfterDevice(int deviceNumber)
{
    // The number comes from the reply's record, not the list. With 31 as the last number, a reply
    // for device 31 finishes the run even if numbers remain; a reply for 30 asks for the next one.
    if (deviceNumber < m_lastDeviceNumber)
        requestNextDevice();
    else
        finish();
}

void ConfigurationExporter::finish()
{
    // The chain is stopped first, so a listener to readFinished() already sees isRunning() false.
    m_chain.stop();
    emit readFinished();
}

void ConfigurationExporter::fail(const QString &reason)
{
    m_chain.stop();
    qWarning().noquote() << reason;
    emit readFailed(reason);
}

void ConfigurationExporter::masterFirmwareInfo(const QList<QtProperty *> &properties)
{
    QJsonObject master = m_document.value(QStringLiteral("master")).toObject();
    for (const QtProperty *property : properties) {
        if (!property)
            continue;
        // The names are compared with the current translation of the HubroItem texts.
        if (property->propertyName() == HubroItem::tr("Core firmware"))
            master.insert(QStringLiteral("mk2"), property->valueText());
        else if (property->propertyName() == HubroItem::tr("Radio firmware"))
            master.insert(QStringLiteral("mk1"), property->valueText());
    }
    m_document.insert(QStringLiteral("master"), master);
}

void ConfigurationExporter::applyExtendedSettings(const QList<DeviceItem *> &items)
{
    const QString devicesKey = QStringLiteral("devices");
    // Before the status reply there is no "devices" key, and nothing is done.
    if (!m_document.contains(devicesKey))
        return;
    QJsonArray devices;
    for (const QJsonValue &value : m_document.value(devicesKey).toArray()) {
        QJsonObject device = value.toObject();
        const int id = device.value(QStringLiteral("id")).toInt();
        const auto item = std::find_if(items.cbegin(), items.cend(),
                                       [id](const DeviceItem *candidate) { return candidate && candidate->deviceId() == id; });
        // A device without a matching item is not appended, so it leaves the document.
        if (item == items.cend())
            continue;
        for (const QString &key : DeviceSettings::keys(device.value(QStringLiteral("type id")).toInt())) {
            const QVariant setting = DeviceSettings::value(*item, key);
            // An invalid value leaves the key the device object already had.
            if (setting.isValid())
                device.insert(key, QJsonValue::fromVariant(setting));
        }
        devices.append(device);
    }
    m_document.insert(devicesKey, devices);
}

bool ConfigurationExporter::saveToFile(const QString &fileName)
{
    m_saveError.clear();
    // Held until the new file has taken the name, so that no window locks the
    // old one meanwhile.
    const TargetLock lock(fileName);
    if (lock.isBusy()) {
        m_saveError = tr("%1 is locked by another window").arg(fileName);
        qWarning().noquote() << tr("Can't save configuration %1").arg(m_saveError);
        return false;
    }
    // QSaveFile writes to a temporary file and gives it the target name only on commit().
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_saveError = file.errorString();
        qWarning().noquote() << tr("Can't save configuration %1").arg(m_saveError);
        return false;
    }
    const QByteArray bytes = ConfigurationJson::toBytes(m_document);
    // commit() does not see a failed flush of the buffer: flush first.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        m_saveError = file.errorString();
        qWarning().noquote() << tr("Error occurred while configuration file written %1").arg(m_saveError);
        // The temporary file is discarded, and the target keeps its old contents.
        file.cancelWriting();
        return false;
    }
    qDebug().noquote() << tr("Configuration saved into %1").arg(fileName);
    return true;
}

// ---------------------------------------------------------------- 125-device kind

ConfigurationExporterHubro125::ConfigurationExporterHubro125(const QList<int> &deviceNumbers, QObject *parent)
    : ConfigurationExporter(deviceNumbers, 124, parent)
{
}

void ConfigurationExporterHubro125::exportMaster(const QByteArray &reply)
{
    hubroInfo_t record;
    // The record is read in its full form (FullRecordType).
    if (!takeStatusRecord(reply, FullRecordType, &record))
        return;
    m_document.insert(QStringLiteral("master"), masterToJsonHubro125(record));
    // An empty array, so applyExtendedSettings() finds the key even when no device is linked.
    m_document.insert(QStringLiteral("devices"), QJsonArray());
    requestNextDevice();
}

void ConfigurationExporterHubro125::exportDevices(const QByteArray &reply)
{
    deviceInfo_t info;
    if (!takeDeviceRecord(reply, &info))
        return;
    // A device with link state 0 is left out, but the run still goes on to the next number.
    if (info.linkState != 0) {
        QJsonObject device = deviceToJson(info);
        device.insert(QStringLiteral("protocol"), int(info.rlSupported));
        // Byte 23 counts the type byte. A reply of 23 bytes or fewer gives 0 zones.
        device.insert(QStringLiteral("zone count"), reply.size() > 23 ? int(quint8(reply.at(23))) : 0);
        // The state bytes are whatever follows the type byte and the record.
        const QByteArray state = reply.mid(1 + DeviceInfoSize);
        int leftOut = 0;
        const QJsonObject stateKeys = ConfigurationJson::deviceState(info, state, &leftOut);
        // Only logged; the keys that deviceState() returned are still inserted below.
        if (leftOut > 0)
            qDebug().noquote() << ConfigurationExporter::tr("Device %1 sent %2 state bytes; its state is not saved")
                                      .arg(info.radioAddress)
                                      .arg(state.size());
        for (auto it = stateKeys.begin(); it != stateKeys.end(); ++it)
            device.insert(it.key(), it.value());
        appendDevice(device);
    }
    continueAfterDevice(info.radioAddress);
}

// ---------------------------------------------------------------- 32-device kind

ConfigurationExporterHubro32::ConfigurationExporterHubro32(const QList<int> &deviceNumbers, QObject *parent)
    : ConfigurationExporter(deviceNumbers, 31, parent)
{
}

void ConfigurationExporterHubro32::exportMaster(const QByteArray &reply)
{
    hubroInfo_t record;
    // Type 0: the short form of the status answer.
    if (!takeStatusRecord(reply, 0, &record))
        return;
    m_document.insert(QStringLiteral("master"), masterToJsonHubro32(record));
    // The error log: 32 bytes from EEPROM address 0x03D3.
    request(QByteArray::fromRawData("\x70\xD3\x03\x20", 4), PT_HUBRO_EEPROM_READ_ACK,
            static_cast<void (ConfigurationExporter::*)(const QByteArray &)>(&ConfigurationExporterHubro32::errorLogToJson));
}

void ConfigurationExporterHubro32::errorLogToJson(const QByteArray &reply)
{
    m_document.insert(QStringLiteral("logs"), ConfigurationJson::errorLog(reply));
    // The device array starts only after the log is in, and then the device loop begins.
    m_document.insert(QStringLiteral("devices"), QJsonArray());
    requestNextDevice();
}

void ConfigurationExporterHubro32::exportDevices(const QByteArray &reply)
{
    deviceInfo_t info;
    if (!takeDeviceRecord(reply, &info))
        return;
    // An unlinked device is skipped, as in the 125-device kind.
    if (info.linkState != 0)
        appendDevice(deviceToJson(info));
    continueAfterDevice(info.radioAddress);
}
