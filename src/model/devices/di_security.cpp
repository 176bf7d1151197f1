/*
 * Shows an alarm-key device (code 32) with six state bytes. The constructor adds the alarm-key
 * group at the top and drops the reserve-battery row. updateState() shows and records the key
 * through AlarmKeyState and marks the case and main power. hasAlarm() and hasFault() read the
 * state fields directly, and only while linkState is 2.
 */
#include "di_security.h"

#include "qtpropertymanager.h"

DeviceDescription DI_security::description()
{
    DeviceDescription d;
    d.codes = {32};
    d.picture = QStringLiteral("zentar-gurta.png");
    d.stateBytes = 6;
    d.fieldNames = DeviceDescription::baseFieldNames() << "fFail" << "fAlarm" << "fButton";
    return d;
}

DI_security::DI_security(const deviceInfo_t &info, bool kastrelMode)
    : DeviceItem(info, kastrelMode, &DI_security::description)
{
    const DeviceKit::KeptTr t(staticMetaObject);
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    m_key = AlarmKeyState::build(kit, {t(QT_TR_NOOP("Alarm key")), t(QT_TR_NOOP("State")),
                                       {t(QT_TR_NOOP("No alarm")), t(QT_TR_NOOP("Alarm")), t(QT_TR_NOOP("Failure"))},
                                       t(QT_TR_NOOP("Value")), {t(QT_TR_NOOP("Not pressed")), t(QT_TR_NOOP("Pressed"))}});
    m_propStatus->removeSubProperty(m_propReserveBattery);
    m_topProperties << m_key.group;
}

void DI_security::updateState(const deviceInfo_t &info, QByteArray state)
{
    loadState(info, state);

    AlarmKeyState::show(this, m_enumManager, m_key);
    // A false fCase means the case is open (alarm); a false fMainPwr means a main power fault.
    setPropertyLevel(m_propCase, DeviceKit::levelWhen(!stateValue("state.fCase"), MarkAlarm));
    setPropertyLevel(m_propMainBattery, DeviceKit::levelWhen(!stateValue("state.fMainPwr"), MarkFault));

    AlarmKeyState::record(this, info.serialNumber);
    DeviceItem::updateState(info, state);
}

bool DI_security::hasAlarm() const
{
    // The key's alarm bit or an open case raises the alarm; neither counts unless linkState is 2.
    return m_info.linkState == 2 && (stateValue("Z1.fAlarm") || !stateValue("state.fCase"));
}

bool DI_security::hasFault() const
{
    return m_info.linkState == 2 && !stateValue("state.fMainPwr");
}
