/*
 * Loads a simulation file as a JSON object and turns its master and device entries into the binary
 * records the protocol code works with. readSimulationFile() refuses, check after check, a file
 * that is missing, not a regular file, oversized, unreadable, empty, malformed, not an object, an
 * empty object, or whose device entries cannot be taken. It sets *error to the reason, or clears
 * it on success. masterRecordFromJson() and deviceRecordFromJson() write each key into a
 * zero-filled byte record at a fixed offset, with a default for a missing key, and then decode
 * that record into the struct.
 */
#include "simulationfile.h"

#include "simulationjson.h"
#include "strictjson.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <limits>

using namespace SimulationJson;

namespace {

// A hand-written simulation file is a few kilobytes; anything near this is
// not one.
constexpr qint64 MaxSimulationFileSize = 16 * 1024 * 1024;

// Never a result of integer() for a number, so it marks a missing key.
constexpr qint64 NoValue = std::numeric_limits<qint64>::min();

// `logged` goes to the log and `message` goes to the caller, so a log line may leave out the path.
// Every refusal returns an empty object.
QJsonObject refuse(QString *error, const QString &message, const QString &logged)
{
    qDebug().noquote() << QStringLiteral("Simulation file error ") + logged;
    if (error)
        *error = message;
    return QJsonObject();
}

QJsonObject refuse(QString *error, const QString &message)
{
    return refuse(error, message, message);
}

// A version part: text that is no number counts 0; a number outside 0-255
// (too long for any integer too) is refused.
bool versionPart(const QString &text, uint *part)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        *part = 0;
        // Blank text, or text that does not start with a digit, counts as 0 and is accepted. Text
        // that starts with a digit but does not parse, such as "2a" or a number too long for
        // qlonglong, is refused.
        return text.trimmed().isEmpty() || !text.trimmed().at(0).isDigit();
    }
    *part = uint(value);
    return value >= 0 && value <= 255;
}

// "2.15" -> 0x020F: major in the high byte, minor in the low one. A value
// that is not text with a point, or with a part above 255, gives 1.0.
quint16 versionFromText(const QJsonValue &value)
{
    const QString text = value.toString();
    // Text without a point gives 1.0 (0x0100). So does a value that is not text at all.
    if (!text.contains(QLatin1Char('.')))
        return 0x0100;
    const QStringList parts = text.split(QLatin1Char('.'));
    uint major = 0;
    uint minor = 0;
    // Only the first two parts count: "1.2.3" gives 0x0102, "2.x" gives 0x0200, and "2.300" gives
    // 0x0100.
    if (!versionPart(parts.at(0), &major) || !versionPart(parts.at(1), &minor))
        return 0x0100;
    return quint16((major << 8) | minor);
}

// Zero-terminated Latin-1 text of at most 13 characters at `at`.
void putText(QByteArray &record, int at, const QJsonValue &value, const char *fallback)
{
    // A non-text value takes the fallback, and any text is cut to 13 bytes.
    const QByteArray text = (value.isString() ? value.toString() : QLatin1String(fallback)).toLatin1().left(13);
    // Exactly as many bytes are replaced as are inserted, so the record keeps its length. The byte
    // after the text stays 0 from the zero-filled record, and this zero ends the text.
    record.replace(at, text.size(), text);
}

// A byte of a device entry given in the file: a whole number from 0 to 255.
bool entryByteReads(const QJsonValue &value)
{
    if (value.isUndefined())
        return true; // the default applies
    // A non-number gives -1 and fails the range check; 3.5 fails the whole-number test, and 256
    // fails the range.
    const double number = value.toDouble(-1);
    return value.isDouble() && number >= 0 && number <= 255 && number == double(int(number));
}

// Why the devices of a simulation cannot be taken: an entry whose number or
// type does not read (wrapped, it would stand for another device), or more
// entries than the master has addresses. Empty when they can.
QString devicesProblem(const QJsonObject &root)
{
    const QJsonArray devices = root.value(QLatin1String("devices")).toArray();
    const QJsonObject master = root.value(QLatin1String("master")).toObject();
    // Only the master's bDevType matters here, so no real moment is passed. Master type 0 allows
    // 32 entries; any other type allows 125.
    const int addresses = masterRecordFromJson(master, QDateTime()).bDevType == 0 ? 32 : 125;
    if (devices.size() > addresses) {
        return QCoreApplication::translate("SimulationFile", "%1 device entries, more than the %2 addresses of the master")
            .arg(devices.size())
            .arg(addresses);
    }
    for (int i = 0; i < devices.size(); ++i) {
        const QJsonObject device = devices.at(i).toObject();
        for (const char *key : {"id", "type"}) {
            const QJsonValue value = device.value(QLatin1String(key));
            if (!entryByteReads(value)) {
                // The value is shown as compact JSON: it is wrapped in an array so that any JSON
                // value serializes, the brackets are cut off, and at most 40 characters are kept.
                return QCoreApplication::translate("SimulationFile", "device entry %1: \"%2\" %3 cannot be read")
                    .arg(i + 1)
                    .arg(QLatin1String(key))
                    .arg(QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
                             .mid(1)
                             .chopped(1)
                             .left(40));
            }
        }
    }
    return QString();
}

} // namespace

QJsonObject readSimulationFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return refuse(error, QCoreApplication::translate("SimulationFile", "The simulation file %1 does not exist")
                                 .arg(path));
    }
    if (!info.isFile()) {
        return refuse(error, QCoreApplication::translate("SimulationFile",
                                                         "%1 is not a simulation file: it is not a regular file")
                                 .arg(path));
    }
    const QString tooLarge = QCoreApplication::translate("SimulationFile",
                                                         "The simulation file %1 is too large: more than %2 bytes")
                                 .arg(path)
                                 .arg(MaxSimulationFileSize);
    if (info.size() > MaxSimulationFileSize)
        return refuse(error, tooLarge);
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(MaxSimulationFileSize + 1);
    // A file that fails to open also ends up here, with its error text.
    if (file.error() != QFileDevice::NoError) {
        return refuse(error, QCoreApplication::translate("SimulationFile", "The simulation file %1 cannot be read: %2")
                                 .arg(path, file.errorString()));
    }
    if (bytes.size() > MaxSimulationFileSize)
        return refuse(error, tooLarge);
    // A file holding only whitespace counts as empty.
    if (bytes.trimmed().isEmpty())
        return refuse(error, QCoreApplication::translate("SimulationFile", "The simulation file %1 is empty").arg(path));

    // Read whole or not at all: of a key written twice only one value would count.
    const StrictJson::Result read = StrictJson::read(bytes);
    if (!read.ok()) {
        return refuse(error,
                      QCoreApplication::translate("SimulationFile", "The simulation file %1 is not valid JSON: %2 at offset %3")
                          .arg(path, read.reason)
                          .arg(read.offset),
                      QStringLiteral("%1 at offset %2").arg(read.reason).arg(read.offset));
    }
    const QJsonDocument &document = read.document;
    if (!document.isObject()) {
        return refuse(error, QCoreApplication::translate("SimulationFile",
                                                         "The simulation file %1 does not hold a JSON object")
                                 .arg(path));
    }
    if (document.object().isEmpty()) {
        return refuse(error, QCoreApplication::translate("SimulationFile",
                                                         "The simulation file %1 describes nothing: its object is empty")
                                 .arg(path));
    }

    const QString devices = devicesProblem(document.object());
    if (!devices.isEmpty()) {
        return refuse(error, QCoreApplication::translate("SimulationFile", "The simulation file %1 cannot be used: %2")
                                 .arg(path, devices));
    }

    qDebug().noquote() << QStringLiteral("Simulation reload successfull");
    if (error)
        error->clear();
    return document.object();
}

hubroInfo_t masterRecordFromJson(const QJsonObject &master, const QDateTime &now)
{
    // The record is zero-filled, so keys left out and unused bytes read 0.
    QByteArray record(int(sizeof(hubroInfo_t)), '\0');
    putByte(record, 0, integer(master, "bDevType", 0));
    putByte(record, 1, integer(master, "bHWVer", 10));
    putWord(record, 2, versionFromText(master.value(QLatin1String("wMK1FWVer"))));
    putWord(record, 4, versionFromText(master.value(QLatin1String("wMK2FWVer"))));
    putText(record, 6, master.value(QLatin1String("szDate")), "Aug 28 2026");
    putText(record, 20, master.value(QLatin1String("szTime")), "16:01:40");
    // Each entry gives a key of the Options object with its first bit and width in the byte;
    // together the widths fill all 8 bits of byte 34.
    putByte(record, 34,
            packBits(object(master, "Options"), {{"fKbdLock", 0, 1},
                                                 {"btfRFMode", 1, 2},
                                                 {"fPswE", 3, 1},
                                                 {"fRestricted", 4, 1},
                                                 {"fPowerAdjustment", 5, 1},
                                                 {"fWireloopPowerDisable", 6, 1},
                                                 {"fReserv", 7, 1}}));
    putWord(record, 35, integer(master, "wPowerMain", 12000));
    putWord(record, 37, integer(master, "wPowerBackup", 12000));
    putWord(record, 39, integer(master, "wPowerWireloop", 9000));
    putByte(record, 41, integer(master, "bJamperState", 3));
    putByte(record, 42, integer(master, "bCaseState", 1));
    putLong(record, 43, integer(master, "dwSerialId", 123456));
    putWord(record, 47, integer(master, "wExchangeInterval", 9000));
    putWord(record, 49, integer(master, "wHeapFree", 3000));

    const QJsonObject channels = object(master, "Channels");
    putByte(record, 51, packBits(channels, {{"btfRFCurr", 0, 2},
                                            {"btfRecommended", 2, 2},
                                            {"reserved", 4, 2},
                                            {"fDynamicEnable", 6, 1},
                                            {"fAutoEnable", 7, 1}}));
    // The advanced channel object is nested inside Channels and supplies bytes 63 and 66.
    const QJsonObject advanced = object(channels, "ChannelsAdvanced");
    putByte(record, 63, packBits(advanced, {{"btfRFCurr", 0, 4}}));
    putByte(record, 66, integer(advanced, "ChannelGroup"));

    putByte(record, 52, integer(master, "bWireloopAddr"));
    putWord(record, 53, integer(master, "wProtocolVer"));
    putByte(record, 55, packBits(object(master, "HUBROError"), {{"btfType", 0, 2}, {"btfData", 2, 6}}));
    // A missing Time takes `now`; this is the only key that depends on the caller's moment.
    putLong(record, 56, integer(master, "Time", now.toSecsSinceEpoch()));
    putWord(record, 60, integer(master, "wLogQntMsg"));
    putByte(record, 65, integer(master, "bKastrelAddr"));
    // Bit 0 main supply good, bit 1 reserve supply good.
    putByte(record, 73, integer(master, "bPowerState"));
    return hubroInfoFromBytes(record);
}

deviceInfo_t deviceRecordFromJson(const QJsonObject &device, int defaultId, qint32 &serialCounter)
{
    QByteArray record(DeviceInfoSize, '\0');
    putByte(record, 0, integer(device, "id", defaultId));
    // NoValue tells a missing serial apart from any number given, including 0 and negative
    // numbers.
    const qint64 serial = integer(device, "serial", NoValue);
    // Each device without a serial takes the counter and lowers it, so such devices get distinct
    // serials counting down, for example 1000 and then 999.
    putLong(record, 1, serial != NoValue ? serial : serialCounter--);
    putWord(record, 5, versionFromText(device.value(QLatin1String("fwVer"))));
    putWord(record, 7, versionFromText(device.value(QLatin1String("hwVer"))));
    putByte(record, 9, integer(device, "address"));
    putByte(record, 10, integer(device, "type", 12));
    putByte(record, 11, integer(device, "state", 2));
    putByte(record, 12, integer(device, "rssi", -40));

    // Hexadecimal text, stored most significant byte first.
    bool ok = false;
    // Text that does not parse as hex leaves bytes 13-16 at 0. "A1B2C3D4" puts A1 at byte 13, B2
    // at 14, C3 at 15 and D4 at 16.
    const quint32 rl = device.value(QLatin1String("rl")).toString().toUInt(&ok, 16);
    if (ok) {
        for (int i = 0; i < 4; ++i)
            putByte(record, 13 + i, rl >> (24 - 8 * i));
    }
    putByte(record, 17, integer(device, "protocolVersion"));
    putByte(record, 18, integer(device, "buildNumber"));

    deviceInfo_t info;
    deviceInfoFromBytes(record, 0, &info);
    return info;
}
