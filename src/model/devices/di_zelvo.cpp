/*
 * Runs a water-meter reader item: one timer asks for the counter, another enqueues a keep-alive,
 * and each counter reply updates the shown litres, the meter serial and a 16-byte record whose
 * first four bytes are the counter. Editing ClassValue writes a new counter and marks it pending
 * until a reply reports that value, or until the master refuses or never answers the write.
 * Deactivation writes a setting, reboots the device and, after a delay, sends a device-lost
 * packet. Write and deactivation numbers let late callbacks see that they are stale.
 */
#include "di_zelvo.h"

#include "commandreport.h"
#include "meterexchange.h"
#include "qtpropertymanager.h"
#include "senddatamanager.h"

#include <QColor>
#include <QDebug>
#include <QPointer>

namespace {
// Constructors start their timers from these values, so setTimings leaves running timers alone;
// deactivationDelay is read at every deactivate call, so it reaches existing items too.
int readInterval = 5000;
int keepAliveInterval = 60000;
int deactivationDelay = 30000;

// The meter's serial number: record bytes 4-9, least significant first.
quint64 meterSerial(const QByteArray &record)
{
    quint64 serial = 0;
    // Byte 9 is shifted in first and ends up most significant: bytes 4-9 of 01 02 00 00 00 00 give
    // 0x0201, 513. The record must hold at least ten bytes.
    for (int i = 9; i >= 4; --i)
        serial = (serial << 8) | quint8(record.at(i));
    return serial;
}
} // namespace

DeviceDescription DI_Zelvo::description()
{
    DeviceDescription d;
    d.codes = {19, 56};
    d.picture = QStringLiteral("zentar-nilvap1.png");
    d.stateBytes = 5;
    d.fieldNames = QStringList{"gpMainPwr", "gpMainBattery", "rl", "gpRssi", "LiterValue", "fAlarm"};
    d.titles = DeviceTitles::exactly(DeviceKit::baseTitles({"gpMainPwr", "gpMainBattery", "rl", "gpRssi"})
                                     + DeviceKit::TitledKeys{{"LiterValue", tr("Liter value")},
                                                             {"fAlarm", tr("Gerkon alarm")}});
    d.features = QList<DeviceKit::FeatureMinimum>{{0, QVersionNumber(1, 8)}};
    return d;
}

void DI_Zelvo::setTimings(int readIntervalMs, int keepAliveIntervalMs, int deactivationMs)
{
    readInterval = readIntervalMs;
    keepAliveInterval = keepAliveIntervalMs;
    deactivationDelay = deactivationMs;
}

DI_Zelvo::DI_Zelvo(const deviceInfo_t &info, bool kastrelMode) : DeviceItem(info, kastrelMode, &DI_Zelvo::description)
{
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    m_groupCounter = kit.group(tr("Counter"));
    m_propMeterSerial = kit.text(m_groupCounter, tr("S/N"));
    m_propValue = kit.text(m_groupCounter, tr("Value"));
    m_stringManager->setValue(m_propValue, tr("Requesting data..."));
    m_propReed = kit.readOnlyEnum(nullptr, tr("Reed"), {tr("Alarm"), tr("Ok")});
    m_propInterval = kit.readOnlyEnum(m_propStatus, tr("Transmit interval"), {tr("60 min"), tr("15 sec")});
    // Taken out of the status group, so this item shows no reserve battery or case rows.
    m_propStatus->removeSubProperty(m_propReserveBattery);
    m_propStatus->removeSubProperty(m_propCase);
    m_topProperties << m_groupCounter << m_propReed;

    connect(&m_readTimer, &QTimer::timeout, this, &DI_Zelvo::readCounter);
    m_readTimer.start(readInterval);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &DI_Zelvo::keepAlive);
    m_keepAliveTimer.start(keepAliveInterval);
    keepAlive();
}

quint32 DI_Zelvo::recordCounter() const
{
    // Bytes 0-3 of the record; while a write is pending they hold 0xFFFFFFFF.
    return MeterExchange::le32(m_record, 0);
}

// ---------------------------------------------------------------- requests

void DI_Zelvo::readCounter()
{
    if (isAddressResetPending())
        return;
    // The QPointer reads null once the item is removed; a matching reply is then answered true
    // without touching it, and replies of other types return false.
    QPointer<DI_Zelvo> self(this);
    emit sendPacket(MeterExchange::counterRequest(deviceId()), [self](const Packet &reply) {
        if (packetTypeOf(reply) != PT_GET_RFADDITIONAL_DATA_ACK)
            return false;
        return self ? self->onCounterReply(reply) : true;
    });
}

bool DI_Zelvo::onCounterReply(const Packet &reply)
{
    const QByteArray block = MeterExchange::counterBlock(reply, RecordSize, address());
    // An empty block ends the reply with nothing changed.
    if (block.isEmpty())
        return true;
    const quint32 counter = MeterExchange::le32(block, 0);
    m_counter = counter;
    m_counterRead = true;
    m_serial = meterSerial(block);
    // While a write is pending, only a reply carrying the written value clears the marker.
    // Example: after writing 1200, a reply of 1150 updates m_counter but not the record or
    // display; a reply of 1200 clears the marker and, the record holding 0xFFFFFFFF, replaces it.
    if (m_marker == PendingMarker) {
        if (counter != m_pendingValue)
            return true; // the written value is still awaited
        m_marker = 0;
    }
    // The record, and with it ClassValue and the shown serial, changes only when the counter does,
    // so a repeated reading emits nothing.
    if (counter != recordCounter()) {
        m_record = block;
        emit updated(this);
    }
    m_stringManager->setValue(m_propValue, QStringLiteral("%1 %2").arg(counter).arg(tr("l")));
    return true;
}

void DI_Zelvo::keepAlive()
{
    SendDataManager::instance()->enqueue({this}, MeterExchange::keepAlivePayload());
}

void DI_Zelvo::writeCounter(quint32 value)
{
    // Each write gets a new number, so callbacks of an older write can tell they are stale.
    const quint64 write = ++m_counterWrite;
    CommandReport::Step step = CommandReport::Step::direct(
        QString(), packetBytes({PT_DEVICE_EEPROM_WRITE_REQ, deviceId(), 0x48, 0x00}) + MeterExchange::le32Bytes(value),
        PT_DEVICE_EEPROM_WRITE_ACK);
    const QPointer<DI_Zelvo> self(this);
    step.answered = [self, write](const Packet &reply) {
        // The largest acknowledged number is kept, so an older write acknowledged late cannot
        // lower it below a newer one.
        if (self && packetTypeOf(reply) == PT_DEVICE_EEPROM_WRITE_ACK)
            self->m_counterWriteAccepted = qMax(self->m_counterWriteAccepted, write);
    };
    // The record's counter becomes 0xFFFFFFFF, so ClassValue shows it during the write and the
    // reply carrying the written value differs from the record and replaces it.
    m_record.replace(0, 4, MeterExchange::le32Bytes(0xFFFFFFFFu));
    m_pendingValue = value;
    m_marker = PendingMarker;
    CommandReport *report = CommandReport::run(tr("Write counter %1").arg(value), {this}, {step});
    // Taken by the master, the value waits for the device, which may sleep
    // for hours; refused or unanswered, nothing is on its way.
    const auto settle = [this, write] {
        // Drops the write only if it is still the latest, unacknowledged and still pending.
        // Example: write 3 acknowledged stays pending until the device reports it, write 3
        // unanswered is dropped, and once write 4 has started, settling 3 does nothing.
        if (write == m_counterWrite && m_counterWriteAccepted != write && isWritePending())
            dropPendingWrite();
    };
    if (report && !report->isFinished())
        connect(report, &CommandReport::finished, this, settle);
    else
        settle();
    emit updated(this);
}

void DI_Zelvo::dropPendingWrite()
{
    m_marker = 0;
    // The record's counter goes back to the last value read, 0 if none came.
    m_record.replace(0, 4, MeterExchange::le32Bytes(m_counter));
    if (m_counterRead)
        m_stringManager->setValue(m_propValue, QStringLiteral("%1 %2").arg(m_counter).arg(tr("l")));
    emit updated(this);
}

void DI_Zelvo::deactivate()
{
    // Each deactivation gets a new number; abandonDeactivation also raises it, so pending handlers
    // of the abandoned run find a newer number and stop.
    const quint64 run = ++m_deactivation;
    CommandReport::Step reboot =
        CommandReport::Step::direct(tr("the reboot"), packetBytes({PT_REBOOT_DEVICE, deviceId()}), PT_REBOOT_DEVICE_ACK);
    const QPointer<DI_Zelvo> self(this);
    reboot.answered = [self, run](const Packet &reply) {
        if (self && packetTypeOf(reply) == PT_REBOOT_DEVICE_ACK && run == self->m_deactivation)
            self->m_deactivationConfirmed = run;
    };
    // The reboot parks the device only once the setting is written.
    CommandReport *report = CommandReport::run(
        tr("Deactivate ZELVO"), {this},
        {CommandReport::Step::direct(tr("the deactivation"),
                                     packetBytes({PT_DEVICE_EEPROM_WRITE_REQ, deviceId(), 0x2D, 0x00, 0x00}),
                                     PT_DEVICE_EEPROM_WRITE_ACK),
         reboot});
    // Set before any answer comes: updateState leaves device state unapplied from here until the
    // run ends.
    m_deactivating = true;
    emit updated(this);
    // A deactivation that the master did not carry out leaves the row as it was.
    if (report)
        connect(report, &CommandReport::finished, this, [this, run] {
            // Run 1 finishing without a reboot acknowledgement abandons it, raising the number to
            // 2, so the delayed step then sees 1 != 2 and returns.
            if (run == m_deactivation && m_deactivationConfirmed != run)
                abandonDeactivation();
        });
    // Bound to the item: gone with it.
    QTimer::singleShot(deactivationDelay, this, [this, run] {
        if (run != m_deactivation)
            return; // given up, or deactivated again meanwhile
        if (m_deactivationConfirmed != run) {
            abandonDeactivation();
            return;
        }
        m_deactivating = false;
        QPointer<DI_Zelvo> self(this);
        emit sendPacket(packetBytes({PT_USB_DEVICE_LOST, deviceId()}), [self](const Packet &reply) {
            if (packetTypeOf(reply) != PT_USB_DEVICE_LOST_ACK)
                return false;
            if (self)
                emit self->forceReadData(self->deviceId());
            return true;
        });
        emit updated(this);
    });
}

void DI_Zelvo::abandonDeactivation()
{
    ++m_deactivation;
    m_deactivating = false;
    emit updated(this);
}

void DI_Zelvo::executeAction(const int &id)
{
    // Only action 0, the deactivation, is handled here.
    if (id != 0) {
        DeviceItem::executeAction(id);
        return;
    }
    qDebug().noquote() << QStringLiteral("Running action on zelvo");
    qDebug().noquote() << QStringLiteral("deactivating");
    deactivate();
}

// ---------------------------------------------------------------- state

void DI_Zelvo::updateState(const deviceInfo_t &info, QByteArray state)
{
    // The connection state stays current even while deactivating; only the device state is skipped
    // then.
    setConnectionState(info);
    if (m_deactivating)
        return;
    loadState(info, state);

    // The enum's index 0 is Alarm and 1 is Ok, so a set fNorma shows Ok; likewise an awake device
    // shows 15 sec.
    m_enumManager->setValue(m_propReed, int(stateValue("state.fNorma")));
    m_enumManager->setValue(m_propInterval, int(awake()));
    setPropertyLevel(m_propReed, DeviceKit::levelWhen(hasAlarm(), MarkAlarm));
    // The serial shown comes from the stored record, while StatusText and Value2 use m_serial from
    // the latest reply.
    m_stringManager->setValue(m_propMeterSerial, QString::number(meterSerial(m_record)));
    setPropertyLevel(m_propMainBattery, DeviceKit::levelWhen(!stateValue("state.fMainPwr"), MarkFault));

    const quint32 serial = info.serialNumber;
    storeFieldValue(QStringLiteral("LiterValue"), serial, uint(m_counter));
    storeFieldValue(QStringLiteral("fAlarm"), serial, int(stateValue("Z1.fAlarm")));

    DeviceItem::updateState(info, state);
}

bool DI_Zelvo::hasAlarm() const
{
    return isOnline() && !stateValue("state.fNorma");
}

bool DI_Zelvo::hasFault() const
{
    return isOnline() && (!stateValue("state.fMainPwr") || !stateValue("state.fCase"));
}

QVariant DI_Zelvo::data(int role) const
{
    switch (role) {
    case DeviceRole::StatusText: {
        if (isWritePending())
            return QString(tr("Please wait while saving data") + QStringLiteral(": ") + QString::number(m_pendingValue));
        const QString base = DeviceItem::data(role).toString();
        if (!isOnline())
            return base;
        if (m_deactivating)
            return tr("Deactivating...");
        return DeviceKit::statusWithoutEmptyParts(QStringLiteral("%1, %2, %3, %4")
            .arg(tr("Input") + QStringLiteral(": ") + m_propValue->valueText(),
                 tr("s/n") + QLatin1Char(' ') + QString::number(m_serial), awake() ? tr("15 sec") : tr("60 min"),
                 base));
    }
    case DeviceRole::ClassValue:
        return uint(recordCounter());
    case DeviceRole::Value2:
        return QVariant::fromValue<quint64>(m_serial);
    case DeviceRole::ClassFlag:
        return awake();
    case Qt::BackgroundRole:
        // Colours in order: offline grey, deactivating or pending write orange, link state other
        // than 2 the base colour, alarm red, asleep the base colour, then grey for connection
        // state 3, else green.
        if (!isOnline())
            return QColor(210, 210, 210);
        if (m_deactivating || isWritePending())
            return QColor(255, 200, 100);
        if (m_info.linkState != 2)
            return DeviceItem::data(role);
        if (hasAlarm())
            return QColor(255, 180, 180);
        if (!awake())
            return DeviceItem::data(role);
        return connectionState() == 3 ? QColor(210, 210, 210) : QColor(90, 255, 90);
    default:
        return DeviceItem::data(role);
    }
}

void DI_Zelvo::setData(const QVariant &value, int role)
{
    if (role != DeviceRole::ClassValue) {
        DeviceItem::setData(value, role);
        return;
    }
    const quint32 counter = value.toUInt();
    // Writing the value the record already holds is skipped; while a write is pending the record
    // holds 0xFFFFFFFF, so any other value starts a new write.
    if (counter == recordCounter())
        return;
    if (!awake()) {
        // Asked without waiting: the answer writes the value last edited,
        // and none comes once the device is gone.
        m_askedValue = value;
        m_powerSaveQuestion.ask(
            this,
            tr("This means settings saving can take a long time up to several hours. If you want to wake up device "
               "you should hold magnet for a moment next to the arrow sign."),
            QMessageBox::Abort | QMessageBox::Ignore, QMessageBox::Ignore, tr("Continue anyway"), [this](int answer) {
                // Only the Ignore answer writes; Abort or any other answer leaves the counter as
                // it was.
                if (answer != QMessageBox::Ignore)
                    return;
                writeCounter(m_askedValue.toUInt());
                DeviceItem::setData(m_askedValue, DeviceRole::ClassValue);
            });
        return;
    }
    writeCounter(counter);
    DeviceItem::setData(value, role);
}
