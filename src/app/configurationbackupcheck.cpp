/*
 * Compares a configuration backup file with the live master and device configuration and returns a
 * verdict. check reads at most one byte past the size limit and parses the file strictly. It then
 * compares the master objects with some keys removed, then the device counts, then each live
 * device against the backup entries with the same id, under the given common property keys. The
 * first difference decides and is logged.
 */
#include "configurationbackupcheck.h"

#include "strictjson.h"

#include <QDebug>
#include <QFile>

namespace ConfigurationBackupCheck {
namespace {
// No backup comes near this size; a larger file is not read.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

// Works on a copy. The listed keys are dropped from both sides, so they never make the masters
// differ.
QJsonObject comparableMaster(QJsonObject master)
{
    for (const char *key : {"password enabled", "mk1", "mk2", "hw"})
        master.remove(QLatin1String(key));
    return master;
}
} // namespace

// The stored serial may be any variant that converts to an integer; a failed conversion is no
// match. Example: master 4294967295 matches a stored 4294967295 or -1.
bool isBackupOf(const QVariant &storedSerial, quint32 masterSerial)
{
    bool ok = false;
    const qlonglong stored = storedSerial.toLongLong(&ok);
    // A serial written as a signed 32-bit number is the same master.
    return ok && (stored == qlonglong(masterSerial) || stored == qlonglong(qint32(masterSerial)));
}

void dumpJsonObject(const QJsonObject &object)
{
    qDebug() << "QJsonObject {";
    for (auto it = object.begin(); it != object.end(); ++it)
        qDebug().noquote() << QStringLiteral("  ") + it.key() + QLatin1Char(':') << it.value();
    qDebug() << "} size =" << object.size();
}

// Every backup entry with the device's id is checked, and a device whose id is not in the backup
// passes. A key missing from both sides compares equal. The break leaves only the key loop, so
// each differing backup entry gives one warning.
bool isDeviceOk(const QJsonObject &device, const QJsonArray &backupDevices, const QStringList &commonProps)
{
    const int id = device.value(QStringLiteral("id")).toInt();
    bool ok = true;
    for (const QJsonValue &element : backupDevices) {
        const QJsonObject backup = element.toObject();
        if (backup.value(QStringLiteral("id")).toInt() != id)
            continue;
        for (const QString &key : commonProps) {
            if (device.value(key) != backup.value(key)) {
                ok = false;
                qWarning() << "device" << id << "key:" << key << "in HUBRO =" << device.value(key)
                           << "in backup =" << backup.value(key);
                break;
            }
        }
    }
    return ok;
}

Verdict check(const QString &backupPath, const QJsonObject &liveMaster, const QJsonArray &liveDevices,
              const QStringList &commonProps)
{
    QFile file(backupPath);
    if (backupPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open configuration backup file";
        return Verdict::Unreadable;
    }
    // Reading one byte past the limit tells a file of exactly 16 MiB, which passes, from a larger
    // one.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize) {
        qWarning().noquote() << QStringLiteral("Configuration backup file read error the file is too large");
        return Verdict::Unreadable;
    }
    // A backup that repeats a key says two things: it is compared with nothing.
    const StrictJson::Result read = StrictJson::read(bytes);
    if (!read.ok()) {
        qWarning().noquote() << QStringLiteral("Configuration backup file read error %1 at offset %2")
                                    .arg(read.reason)
                                    .arg(read.offset);
        return Verdict::Unreadable;
    }
    const QJsonObject backup = read.document.object();

    const QJsonObject current = comparableMaster(liveMaster);
    const QJsonObject stored = comparableMaster(backup.value(QStringLiteral("master")).toObject());
    if (current != stored) {
        qWarning() << "The master configuration is corrupted";
        qWarning() << ":";
        qWarning() << "CURRENT";
        dumpJsonObject(current);
        qWarning() << "BACKUP";
        dumpJsonObject(stored);
        qDebug() << ".";
        return Verdict::Differs;
    }
    qDebug() << "Configuration of master is ok";

    // A missing or empty device array in the backup agrees only when there are no live devices.
    const QJsonArray backupDevices = backup.value(QStringLiteral("devices")).toArray();
    if (backupDevices.isEmpty()) {
        if (!liveDevices.isEmpty()) {
            qWarning() << "Fake devices found in HUBRO";
            return Verdict::Differs;
        }
        qDebug() << "No devices in HUBRO and backup configuration";
        return Verdict::Agrees;
    }
    // Counts are compared before contents, so a count difference gives CountMismatch rather than
    // Differs.
    if (liveDevices.size() != backupDevices.size()) {
        qWarning().noquote()
            << QStringLiteral("The number of sensors on the HUBRO is wrong. In device = %1, in backup = %2")
                   .arg(liveDevices.size())
                   .arg(backupDevices.size());
        return Verdict::CountMismatch;
    }
    qDebug() << "The number of sensors on the HUBRO is ok";
    // The first live device that differs ends the check.
    for (const QJsonValue &device : liveDevices) {
        if (!isDeviceOk(device.toObject(), backupDevices, commonProps)) {
            qWarning() << "Configuration of devices is failed";
            return Verdict::Differs;
        }
    }
    qDebug() << "Configuration of devices is ok";
    return Verdict::Agrees;
}

} // namespace ConfigurationBackupCheck
