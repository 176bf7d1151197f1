/*
 * Presents a smoke detector with range and speed settings and one status property derived from its
 * 7-byte state. updateState picks a single status by priority, sets its level and the battery
 * levels, and stores field values before the base update; data then merges that status into the
 * base status text. The range and speed choices are read from the state's setting flags and
 * written back together as one memory-cell byte at every write. Hardware major version 1 and up
 * also gets a Fixate action that sends a fixed packet.
 */
#include "di_lumeq.h"

#include "commandreport.h"
#include "levelrules.h"
#include "qtpropertymanager.h"
#include "senddatamanager.h"

namespace {
// Values are indexes into the Status property's item list built in the constructor, so their order
// must match it.
enum Status { Normal = 0, Malfunction = 1, DirtyLens = 2, Attention = 3, Fire = 4, NotResponding = 5 };
// Bytes 5 and 6 of a detector that does not answer its radio module.
constexpr quint16 SilentDetector = 0xADDE;
} // namespace

DeviceDescription DI_Lumeq::description()
{
    DeviceDescription d;
    d.codes = {22};
    d.picture = QStringLiteral("zentar-lumeq.png");
    d.stateBytes = 7;
    d.fieldNames = QStringList{"gpMainPwr", "gpMainBattery", "reservPwrState", "rl",           "gpRssi",
                               "fAlarm",    "sensFailure",   "fDistance",      "fDetectionTime"};
    d.titles = DeviceTitles::exactly(
        DeviceKit::baseTitles({"gpMainPwr", "gpMainBattery"})
        + DeviceKit::TitledKeys{{"reservPwrState", tr("Reserve battery state")}}
        + DeviceKit::baseTitles({"rl", "gpRssi"})
        + DeviceKit::TitledKeys{{"fAlarm", tr("Alarm")},
                                {"sensFailure", tr("Sensor failure")},
                                {"fDistance", tr("Detection distance")},
                                {"fDetectionTime", tr("Detection time")}});
    d.settings = {
        SettingDescription::choice("specRange", tr("Range"), {tr("Long (< 25m)"), tr("Short (< 12m)")},
                                   "Z1.Setting.fDistance")
            .inFiles(),
        SettingDescription::choice("specSpeed", tr("Speed"), {tr("Slow (> 10 s)"), tr("Fast (> 5 s)")},
                                   "Z1.Setting.fDetectionTime")
            .inFiles(),
    };
    // Cell 0x48: bit 0 the range, bit 1 the speed, bits 2-5 set; written at every write.
    d.writes = {SettingWrite::memoryCell(0x48, {"specRange", "specSpeed"}).everyTime().withData([](const QList<int> &v) {
        // Range goes in bit 0 and speed in bit 1 over the fixed 0x3C; a missing value counts as 0.
        // Example: Short and Fast (1, 1) give 0x3F, Long and Slow give 0x3C.
        return QByteArray(1, char(0x3C | (v.value(1) & 1) << 1 | (v.value(0) & 1)));
    })};
    return d;
}

DI_Lumeq::DI_Lumeq(const deviceInfo_t &info, bool kastrelMode) : DeviceItem(info, kastrelMode, &DI_Lumeq::description)
{
    const DeviceKit::KeptTr t(staticMetaObject);
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    QtProperty *range = addSetting(nullptr, QStringLiteral("specRange"));
    QtProperty *speed = addSetting(nullptr, QStringLiteral("specSpeed"));
    m_propStatusIndex =
        kit.readOnlyEnum(nullptr, t(QT_TR_NOOP("Status")),
                         {t(QT_TR_NOOP("Normal")), t(QT_TR_NOOP("Malfunction")), t(QT_TR_NOOP("Dirty lens")),
                          t(QT_TR_NOOP("Attention")), t(QT_TR_NOOP("Fire")), t(QT_TR_NOOP("Not responding"))});
    // The case entry is taken out of the status group; the description lists no case title for
    // this device.
    m_propStatus->removeSubProperty(m_propCase);
    m_topProperties << range << speed << m_propStatusIndex;
    // Action id 0 matches the Fixate branch in executeAction.
    if (hardwareVersion().majorVersion() >= 1)
        m_actions << DeviceAction{0, t(QT_TR_NOOP("Fixate"))};
}

void DI_Lumeq::updateState(const deviceInfo_t &info, QByteArray state)
{
    loadState(info, state);
    using namespace LevelRules;
    apply(*this, {{m_propMainBattery, {mainSupplyLost(MarkFault)}}, {m_propReserveBattery, {reserveSupplyLost(MarkFault)}}});

    int status = Normal;
    quint32 level = 0;
    // Priority order: a silent detector wins over every flag, then fire, attention, failure and
    // dust. Attention changes the status but leaves level 0, with no fault or alarm mark.
    if (m_stored.word(5) == SilentDetector) {
        status = NotResponding;
        level = MarkFault;
    } else if (stateValue("Z1.State.fFire")) {
        status = Fire;
        level = MarkAlarm;
    } else if (stateValue("Z1.State.fAttention")) {
        status = Attention;
    } else if (stateValue("Z1.State.fFail")) {
        status = Malfunction;
        level = MarkFault;
    } else if (stateValue("Z1.State.fDust")) {
        status = DirtyLens;
        level = MarkFault;
    }
    m_enumManager->setValue(m_propStatusIndex, status);
    setPropertyLevel(m_propStatusIndex, level);

    const quint32 serial = info.serialNumber;
    storeFieldValue(QStringLiteral("fAlarm"), serial, int(stateValue("Z1.fAlarm")));
    // Sensor failure is stored when either failure flag is set.
    storeFieldValue(QStringLiteral("sensFailure"), serial, int(stateValue("Z1.State.fFail") || stateValue("Z1.fFail")));
    storeFieldValue(QStringLiteral("fDistance"), serial, int(stateValue("Z1.Setting.fDistance")));
    storeFieldValue(QStringLiteral("fDetectionTime"), serial, int(stateValue("Z1.Setting.fDetectionTime")));

    DeviceItem::updateState(info, state);
}

bool DI_Lumeq::hasAlarm() const
{
    // Alarm and fault are reported only at link state 2.
    return m_info.linkState == 2 && stateValue("Z1.fAlarm");
}

bool DI_Lumeq::hasFault() const
{
    return m_info.linkState == 2
        && (!(stateValue("state.fReservPwr") && stateValue("state.fMainPwr")) || !stateValue("state.fCase")
            || stateValue("Z1.fFail"));
}

void DI_Lumeq::executeAction(const int &id)
{
    if (id == 0)
        CommandReport::send(tr("Fixate"), {this}, packetBytes({0x00, 0x05, 0x00, 0x01, 0x05}));
    else
        DeviceItem::executeAction(id);
}

// ClassValue gives the status index. The online status text puts the status before the base text
// unless the base already contains it. Example: Not responding with a base of "Fire, X" gives "Not
// responding, X", and with a base of just "Fire" gives "Not responding".
QVariant DI_Lumeq::data(int role) const
{
    if (role == DeviceRole::ClassValue)
        return m_enumManager->value(m_propStatusIndex);
    if (role != DeviceRole::StatusText)
        return DeviceItem::data(role);
    const QString base = DeviceItem::data(role).toString();
    if (!isOnline())
        return base;
    const QString status = m_propStatusIndex->valueText();
    if (base.contains(status))
        return base;
    // Uses DeviceItem's translation so it matches the word the base text was built with.
    const QString fire = DeviceItem::tr("Fire");
    if (base.contains(fire) && m_enumManager->value(m_propStatusIndex) == NotResponding) {
        // The base's "Fire" is the silent detector's bit pattern, not a fire.
        QStringList rest = base.split(QStringLiteral(", "));
        rest.removeOne(fire);
        // Empty parts left by the split are dropped so no stray separators remain.
        rest.removeAll(QString());
        return rest.isEmpty() ? status : status + QStringLiteral(", ") + rest.join(QStringLiteral(", "));
    }
    return base.isEmpty() ? status : status + QStringLiteral(", ") + base;
}
