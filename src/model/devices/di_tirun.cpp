/*
 * Models the device with code 4: a reed-switch zone (zone 1) and an optional wired controlled
 * circuit (zone 2). description() lists the stored fields and titles, and two file settings;
 * "enabledCable" is written as a queued packet from firmware 1.6 on, and as memory cell 0x48 below
 * it. The constructor builds a reed-switch group, a circuit group and two anti-masking actions.
 * updateState() loads the state, decodes it into those rows, marks their levels, stores field
 * values by serial number, and ends in the base update. hasAlarm(), hasFault() and data() read the
 * same loaded state.
 */
#include "di_tirun.h"

#include "commandreport.h"
#include "levelrules.h"
#include "qtpropertymanager.h"
#include "widgetdevicewritesettings.h"

namespace {
// Maps a circuit value index to a mark. 1 (Short circuit) and 5 (Break) are faults, 2 (Fail 1) and
// 4 (Fail 2) are alarms, and 3 (Norma) or any other value gives none.
quint32 circuitLevel(int circuitState)
{
    if (circuitState == 1 || circuitState == 5)
        return DeviceItem::MarkFault;
    if (circuitState == 2 || circuitState == 4)
        return DeviceItem::MarkAlarm;
    return 0;
}
} // namespace

DeviceDescription DI_Tirun::description()
{
    DeviceDescription d;
    d.codes = {4};
    d.picture = QStringLiteral("zentar-tirun.png");
    d.stateBytes = 9;
    d.fieldNames = QStringList{"workMode",    "gpCase",
                               "gpMainPwr",   "gpMainBattery",
                               "rl",          "gpRssi",
                               "Zone1fAlarm", "Zone1btfReedSwState",
                               "Zone1fSabotageEnbl", "Zone2fAlarm",
                               "Zone2bTrainState"};
    d.titles = DeviceTitles::baseWithout({"gpUndef", "multiFunc", "reservPwrState", "gpAlarm", "gpCtrlCase", "gpActiveZone"},
                                         {{"workMode", tr("Work mode")},
                                          {"Zone1fAlarm", tr("Gerkon alarm")},
                                          {"Zone1btfReedSwState", tr("Gerkon state")},
                                          {"Zone1fSabotageEnbl", tr("Sabotage", "Anti masking")},
                                          {"Zone2fAlarm", tr("Cable alarm")},
                                          {"Zone2bTrainState", tr("Cable value")}});
    // Feature 0 is tied to firmware 1.14 as its minimum.
    d.features = QList<DeviceKit::FeatureMinimum>{{0, QVersionNumber(1, 14)}};
    // "enabledCable" takes its device value from state key "Z2.fActive", and "enabledSabotage"
    // from "Z1.fSabotageEnbl"; both are kept in configuration files.
    d.settings = {
        SettingDescription::choice("enabledCable", tr("Enable controlled circuit"), {tr("No"), tr("Yes")}, "Z2.fActive")
            .inFiles(),
        SettingDescription::shown("enabledSabotage", tr("Sabotage", "Anti masking"), {tr("Disable"), tr("Enable")},
                                  "Z1.fSabotageEnbl")
            .inFiles(),
    };
    // Older firmware keeps the setting in its memory and takes it on restart.
    d.writes = {
        SettingWrite::queued(packetBytes({0x00, 0x01, 0x02}), {"enabledCable"}).fromFirmware({1, 6}).mirrored(),
        SettingWrite::memoryCell(0x48, {"enabledCable"}).belowFirmware({1, 6}).mirrored(),
    };
    return d;
}

// Builds the tree. The reed-switch group holds its state, value and sabotage setting; the circuit
// group holds its enable setting, state, value and ADC text. The base status group loses its
// reserve battery row.
DI_Tirun::DI_Tirun(const deviceInfo_t &info, bool kastrelMode) : DeviceItem(info, kastrelMode, &DI_Tirun::description)
{
    const DeviceKit::KeptTr t(staticMetaObject);
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    m_groupGerkon = kit.group(t(QT_TR_NOOP("TIRUN Gerkon")));
    m_propGerkonState = kit.readOnlyEnum(m_groupGerkon, t(QT_TR_NOOP("State")),
                                         {t(QT_TR_NOOP("No alarm")), t(QT_TR_NOOP("Alarm")), t(QT_TR_NOOP("Failure"))});
    m_propGerkonValue =
        kit.readOnlyEnum(m_groupGerkon, t(QT_TR_NOOP("Value")),
                         {t(QT_TR_NOOP("No magnet")), t(QT_TR_NOOP("Gerkon 1")), t(QT_TR_NOOP("Gerkon 2")),
                          t(QT_TR_NOOP("Sabotage")), t(QT_TR_NOOP("No alarm"))});
    addSetting(m_groupGerkon, QStringLiteral("enabledSabotage"));

    m_groupCircuit = kit.group(tr("Controlled circuit", "tirun"));
    m_propEnableCircuit = addSetting(m_groupCircuit, QStringLiteral("enabledCable"));
    m_propCircuitState =
        kit.readOnlyEnum(m_groupCircuit, t(QT_TR_NOOP("State")),
                         {t(QT_TR_NOOP("No alarm")), t(QT_TR_NOOP("Failure")), t(QT_TR_NOOP("Alarm"))});
    // Index 0 of the value list has no text, so a circuitState() of 0 shows a blank value.
    m_propCircuitValue = kit.readOnlyEnum(m_groupCircuit, t(QT_TR_NOOP("Value")),
                                          {QString(), t(QT_TR_NOOP("Short circuit")), t(QT_TR_NOOP("Fail 1")),
                                           t(QT_TR_NOOP("Norma")), t(QT_TR_NOOP("Fail 2")), t(QT_TR_NOOP("Break"))},
                                          3);
    m_propAdc = kit.text(m_groupCircuit, t(QT_TR_NOOP("ADC")));

    m_propStatus->removeSubProperty(m_propReserveBattery);
    m_topProperties << m_groupGerkon << m_groupCircuit;
    m_actions << DeviceAction{EnableSabotageAction, t(QT_TR_NOOP("Enable anti-masking"))}
              << DeviceAction{DisableSabotageAction, t(QT_TR_NOOP("Disable anti-masking"))};

    setWritePanelText(tr("You can customize device behaviour:<br><b>Cable on\\off</b>: set to on if you "
                                     "want to connect additional wired sensor to device")
                                  + QStringLiteral("<br>"));
}

// ---------------------------------------------------------------- state

void DI_Tirun::updateState(const deviceInfo_t &info, QByteArray state)
{
    // Every stateValue() and circuitState() read below comes after this load.
    loadState(info, state);

    const bool cable = cableOn();
    // Index into "No alarm", "Alarm", "Failure": the alarm flag alone gives 1, the failure flag
    // alone gives 2, and neither gives 0.
    const int gerkonState = int(stateValue("Z1.fAlarm") + 2 * stateValue("Z1.fFail"));
    m_enumManager->setValue(m_propGerkonState, gerkonState);

    // The circuit list is ordered "No alarm", "Failure", "Alarm", so the weights are swapped
    // against zone 1: failure gives 1 and alarm gives 2.
    const int circuitFlags = int(stateValue("Z2.fFail") + 2 * stateValue("Z2.fAlarm"));
    m_enumManager->setValue(m_propCircuitState, circuitFlags);
    const int reedSwitch = int(stateValue("Z1.btfReedSwState"));
    m_enumManager->setValue(m_propGerkonValue, reedSwitch);
    m_enumManager->setValue(m_propCircuitValue, circuitState());
    // The level follows circuitState(), not the flags above; for example a value of 5 (Break)
    // marks the state row as a fault.
    setPropertyLevel(m_propCircuitState, circuitLevel(circuitState()));
    m_stringManager->setValue(m_propAdc, QStringLiteral("%1").arg(stateValue("Z2.bAdc")));

    // The circuit's details follow the device while the user has no edit pending.
    if (!m_propEnableCircuit->isModified())
        showCircuitDetails(cable);

    using namespace LevelRules;
    // The reed-switch state row takes its level from the zone 1 alarm and fail bits, the case row
    // from the case-open rule as an alarm, and the main battery row from main supply loss as a
    // fault.
    apply(*this, {{m_propGerkonState, zoneState("Z1.fAlarm", "Z1.fFail")},
                  {m_propCase, {caseOpen(MarkAlarm)}},
                  {m_propMainBattery, {mainSupplyLost(MarkFault)}}});

    const quint32 serial = info.serialNumber;
    // workMode stores whether the cable is on, as 0 or 1.
    storeFieldValue(QStringLiteral("workMode"), serial, int(cable));
    storeFieldValue(QStringLiteral("gerkonState"), serial, gerkonState);
    storeFieldValue(QStringLiteral("Zone1fFail"), serial, int(stateValue("Z1.fFail")));
    storeFieldValue(QStringLiteral("Zone1fAlarm"), serial, int(stateValue("Z1.fAlarm")));
    storeFieldValue(QStringLiteral("Zone1btfReedSwState"), serial, reedSwitch);
    storeFieldValue(QStringLiteral("Zone1fSabotageEnbl"), serial, int(stateValue("Z1.fSabotageEnbl")));
    // The circuit fields are stored only while the cable is on.
    if (cable) {
        storeFieldValue(QStringLiteral("Zone2fAlarm"), serial, circuitFlags);
        storeFieldValue(QStringLiteral("Zone2bTrainState"), serial, circuitState());
    }

    DeviceItem::updateState(info, state);
}

// Hides or shows the circuit's state, value and ADC rows together; the enable setting row is left
// as it is.
void DI_Tirun::showCircuitDetails(bool show)
{
    for (QtProperty *property : {m_propCircuitState, m_propCircuitValue, m_propAdc})
        setSubPropertyVisible(m_groupCircuit, property, show);
}

// A reed-switch alarm counts only when linkState is 2. A circuit value of 2 or 4 counts only with
// the cable on. An open case (fCase clear) counts whatever the link state.
bool DI_Tirun::hasAlarm() const
{
    const int circuit = circuitState();
    return (m_info.linkState == 2 && stateValue("Z1.fAlarm")) || (cableOn() && (circuit == 2 || circuit == 4))
        || !stateValue("state.fCase");
}

// No fault is reported unless linkState is 2. Then main power loss is a fault at once; the circuit
// is checked only with the cable on, where either zone 2 flag or a value of 1 or 5 is a fault. For
// example, with the cable on, both flags clear and circuitState() 5, this returns true.
bool DI_Tirun::hasFault() const
{
    if (m_info.linkState != 2)
        return false;
    if (!stateValue("state.fMainPwr"))
        return true;
    if (!cableOn())
        return false;
    const int circuit = circuitState();
    return stateValue("Z2.fFail") || stateValue("Z2.fAlarm") || circuit == 1 || circuit == 5;
}

// Value2 gives the raw zone 2 ADC reading, and every role but StatusText goes to the base.
// Offline, the status text is the base's own.
QVariant DI_Tirun::data(int role) const
{
    if (role == DeviceRole::Value2)
        return int(stateValue("Z2.bAdc"));
    if (role != DeviceRole::StatusText)
        return DeviceItem::data(role);

    const QVariant base = DeviceItem::data(role);
    if (!isOnline())
        return base;
    QStringList texts;
    // Zone texts are built only when linkState is 2; otherwise an online device shows "No alarm".
    if (m_info.linkState == 2) {
        if (!stateValue("state.fMainPwr"))
            texts << tr("Main power failed");
        if (stateValue("Z1.fAlarm"))
            texts << tr("Reed switch: %1")
                         .arg(tr("Alarm") + (stateValue("Z1.btfReedSwState") == 3 ? tr(" (sabotage)") : QString()));
        else if (stateValue("Z1.fFail"))
            texts << tr("Failure");
        if (!stateValue("state.fCase"))
            texts << tr("Case open");
    }
    if (texts.isEmpty())
        texts << tr("No alarm");
    // The cable part is appended whenever enabledCable() is 1, even after "No alarm". It reuses
    // the circuit value row's text, giving for example "No alarm, Cable: Break".
    if (enabledCable() == 1)
        texts << tr("Cable: %1").arg(m_propCircuitValue->valueText());
    return texts.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- commands

void DI_Tirun::executeAction(const int &id)
{
    // Ids other than the two anti-masking actions go to the base class.
    if (id == EnableSabotageAction)
        enableSabotage();
    else if (id == DisableSabotageAction)
        disableSabotage();
    else
        DeviceItem::executeAction(id);
}

// Both anti-masking commands differ only in the byte passed to writePayload(): 0 disables and 1
// enables.
void DI_Tirun::disableSabotage()
{
    CommandReport::send(tr("Disable anti-masking"), {this}, DeviceKit::writePayload(0x00));
}

void DI_Tirun::enableSabotage()
{
    CommandReport::send(tr("Enable anti-masking"), {this}, DeviceKit::writePayload(0x01));
}
