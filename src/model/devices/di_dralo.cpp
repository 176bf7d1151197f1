/*
 * A detector item whose description lists four device codes, each of three with its own picture,
 * and six state bytes. The constructor builds an alarm-key group through AlarmKeyState and puts it
 * at the top. Each update loads the state, shows the key, marks the case and both supplies from
 * named state values, records the key state by serial number and then runs the base update. Alarm
 * and fault are judged only when linkState is 2.
 */
#include "di_dralo.h"

#include "qtpropertymanager.h"

DeviceDescription DI_Dralo::description()
{
    DeviceDescription d;
    d.codes = {3, 63, 64, 67};
    d.picture = QStringLiteral("zentar-dralo.png");
    d.pictures = {{63, QStringLiteral("zentar-quendal.png")},
                  {64, QStringLiteral("zentar-quendal_isp2.png")},
                  {67, QStringLiteral("zentar-dralo-4.png")}};
    d.stateBytes = 6;
    d.fieldNames = QStringList{"gpCase", "gpMainPwr", "gpMainBattery", "reservPwrState",
                               "rl",     "gpRssi",    "fAlarm",        "fButton"};
    d.titles = DeviceTitles::baseWithout(
        {"gpCtrlCase", "gpUndef", "multiFunc", "gpAlarm", "gpActiveZone", "reservPwrState"},
        {{"reservPwrState", tr("Reserve battery state")}, {"fAlarm", tr("Alarm")}, {"fButton", tr("Button state")}});
    return d;
}

DI_Dralo::DI_Dralo(const deviceInfo_t &info, bool kastrelMode) : DeviceItem(info, kastrelMode, &DI_Dralo::description)
{
    // Texts go through KeptTr, so items of this class reuse one translation of each literal.
    const DeviceKit::KeptTr t(staticMetaObject);
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    m_key = AlarmKeyState::build(kit, {t(QT_TR_NOOP("Alarm key")), t(QT_TR_NOOP("State")),
                                       {t(QT_TR_NOOP("No alarm")), t(QT_TR_NOOP("Fire")), t(QT_TR_NOOP("Failure"))},
                                       t(QT_TR_NOOP("Value")), {t(QT_TR_NOOP("Not pressed")), t(QT_TR_NOOP("Pressed"))}});
    m_topProperties << m_key.group;
}

bool DI_Dralo::isFeatureSupported(int feature) const
{
    const QVersionNumber firmware = firmwareVersion();
    // Type 67 supports every feature number from firmware 1.0.
    if (deviceType() == 67)
        return QVersionNumber::compare(firmware, QVersionNumber(1, 0)) >= 0;
    const QVersionNumber hardware = hardwareVersion();
    // Hardware without segments counts as later hardware. Only feature 0 is known: from firmware
    // 1.10 on hardware 1.x and from 1.18 otherwise, so hardware 2.0 with firmware 1.12 lacks it.
    const bool firstHardware = hardware.segmentCount() > 0 && hardware.majorVersion() == 1;
    return DeviceKit::featureSupported({{0, firstHardware ? QVersionNumber(1, 10) : QVersionNumber(1, 18)}}, feature,
                                       firmware);
}

void DI_Dralo::updateState(const deviceInfo_t &info, QByteArray state)
{
    // The state must be loaded before the stateValue reads below, and the base update runs last.
    loadState(info, state);

    AlarmKeyState::show(this, m_enumManager, m_key);
    setPropertyLevel(m_propCase, DeviceKit::levelWhen(!stateValue("state.fCase"), MarkFault));
    setPropertyLevel(m_propReserveBattery, DeviceKit::levelWhen(!stateValue("state.fReservPwr"), MarkFault));
    setPropertyLevel(m_propMainBattery, DeviceKit::levelWhen(!stateValue("state.fMainPwr"), MarkFault));

    AlarmKeyState::record(this, info.serialNumber);
    DeviceItem::updateState(info, state);
}

bool DI_Dralo::hasAlarm() const
{
    return m_info.linkState == 2 && stateValue("Z1.fAlarm");
}

bool DI_Dralo::hasFault() const
{
    // A fault is a cleared reserve-supply flag, a cleared main-supply flag or a cleared case flag.
    return m_info.linkState == 2
        && (!(stateValue("state.fReservPwr") && stateValue("state.fMainPwr")) || !stateValue("state.fCase"));
}
