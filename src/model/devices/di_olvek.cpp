/*
 * Represents a family of motion detectors as device items. describeFamily builds the shared
 * description: state fields, titles, settings and the write commands behind them. build creates
 * the property rows once, and updateState turns each state report into movement, alarm state,
 * sensitivity and stored field values. Sensitivity works in one of two ways, chosen by model code
 * and firmware: four levels read back from the device, or two levels that are never read and
 * instead follow the last written choice in m_writtenTwoLevel. writeDeviceConfiguration sets that
 * value, and sensitivityDiffers compares against it. Three subclasses reuse the description with
 * their own codes, picture, titles, feature minimum or status text.
 */
#include "di_olvek.h"

#include "commandreport.h"
#include "infraredrules.h"
#include "levelrules.h"
#include "qtpropertymanager.h"
#include "senddatamanager.h"

namespace {
// Each value is an index into the "State" names that build creates, in the same order, so the two
// must change together.
enum StateIndex { NoAlarm = 0, Alarm = 1, Failure = 2, Enabling = 3 };
// These are the action ids handled by executeAction; any other id falls through to DeviceItem.
enum ActionId { EnableTestAction = 0, DisableTestAction = 1, PreciseAction = 2, RoughAction = 3 };

// True only when version is strictly lower than major.minor. For example, 1.5 against 1.6 gives
// true, and 1.6 against 1.6 gives false.
bool below(const QVersionNumber &version, int major, int minor)
{
    return QVersionNumber::compare(version, QVersionNumber(major, minor)) < 0;
}
} // namespace

// Every model starts from this. Subclasses pass their own codes and picture, then overwrite single
// fields of the result (titles, field names, features).
DeviceDescription DI_Olvek::describeFamily(const QList<int> &codes, const QString &picture)
{
    DeviceDescription d;
    d.codes = codes;
    d.picture = picture;
    d.stateBytes = 9;
    d.fieldNames = QStringList{"gpCase", "gpMainPwr", "gpMainBattery", "rl", "gpRssi", "fAlarm", "devState", "sens",
                               "fCustomBit"};
    d.titles = DeviceTitles::exactly(DeviceKit::baseTitles({"gpCase", "gpMainPwr", "gpMainBattery", "rl", "gpRssi"})
                                     + DeviceKit::TitledKeys{{"fAlarm", tr("Alarm")},
                                                             {"devState", tr("Sensor state")},
                                                             {"sens", tr("Sensitivity")},
                                                             {"fCustomBit", tr("Testing mode")}});
    // DI_Kemrel replaces this table with a 1.14 minimum.
    d.features = QList<DeviceKit::FeatureMinimum>{{0, QVersionNumber(1, 10)}};
    // The class follows the sensitivity itself: a two-level detector keeps
    // its editor's value.
    d.settings = {
        SettingDescription::choice("sensitivity", tr("Sensitivity"),
                                   {tr("Level 1 (max)"), tr("Level 2"), tr("Level 3"), tr("Level 4 (min)")}, QString())
            .shiftedBy(1),
        SettingDescription::choice("testMode", tr("Test mode"), {tr("Disabled"), tr("Enabled")}, "Z1.fCustomBit"),
    };
    // The test-mode write appends 1 when the setting is enabled and 2 when it is disabled, the
    // same last bytes that enableTestMode and disableTestMode send. The sensitivity write carries
    // the same packet start that sendSensitivity extends with a level byte.
    d.writes = {
        SettingWrite::queued(packetBytes({0x00, 0x05, 0x01, 0x02, 0x01}), {"testMode"})
            .withData([](const QList<int> &values) { return QByteArray(1, char(values.value(0) ? 1 : 2)); }),
        SettingWrite::queued(packetBytes({0x00, 0x05, 0x01, 0x02, 0x02}), {"sensitivity"}),
    };
    d.wholeConfigurationCheck = true;
    return d;
}

// The base model, type code 6. Its address is also handed to DeviceItem and to titleMapOnce.
DeviceDescription DI_Olvek::description()
{
    return describeFamily({6}, QStringLiteral("zentar-olvek.png"));
}

// Both constructors run build, so every row exists before the first updateState.
DI_Olvek::DI_Olvek(const deviceInfo_t &info, bool kastrelMode) : DeviceItem(info, kastrelMode, &DI_Olvek::description)
{
    build();
}

// Lets a subclass hand its own description to DeviceItem while keeping the same rows.
DI_Olvek::DI_Olvek(const deviceInfo_t &info, bool kastrelMode, DescriptionFn describe)
    : DeviceItem(info, kastrelMode, describe)
{
    build();
}

// The movement names are indexed 0 for off and 2 for detected, matching the raw Z1.bMove value
// that updateState writes. The state names follow StateIndex.
void DI_Olvek::build()
{
    const DeviceKit::KeptTr t(staticMetaObject);
    // The item holds the family's titles, whatever its type's lookups answer.
    parameterTitles();
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    m_groupIr = kit.group(t(QT_TR_NOOP("IR Sensor")));
    m_propMovement = kit.readOnlyEnum(
        m_groupIr, t(QT_TR_NOOP("Movement")),
        {t(QT_TR_NOOP("Off")), t(QT_TR_NOOP("No movement detected")), t(QT_TR_NOOP("Movement detected"))});
    m_propState = kit.readOnlyEnum(
        m_groupIr, t(QT_TR_NOOP("State")),
        {t(QT_TR_NOOP("No alarm")), t(QT_TR_NOOP("Alarm")), t(QT_TR_NOOP("Failure")), t(QT_TR_NOOP("Enabling"))});
    // The keys must match setting names in the description, or the editor is not tied to a
    // setting.
    m_propSensitivity = addSetting(m_groupIr, QStringLiteral("sensitivity"));
    m_propTestMode = addSetting(m_groupIr, QStringLiteral("testMode"));
    // The reserve battery row from DeviceItem's status group has no meaning here and is dropped.
    m_propStatus->removeSubProperty(m_propReserveBattery);
    m_topProperties << m_groupIr;
}

void DI_Olvek::parameterTitles()
{
    // This always uses DI_Olvek::description, even for subclasses, because the function is called
    // from build inside the DI_Olvek constructor.
    m_parameterTitleMap = titleMapOnce(&DI_Olvek::description);
}

// Example: type 26 on firmware 1.2 gives two levels, and on 1.3 gives four. Type 33 always has two
// levels. Type 52 and any unlisted type have four.
bool DI_Olvek::twoLevelSensitivity() const
{
    const QVersionNumber firmware = firmwareVersion();
    switch (deviceType()) {
    case 6:
        return below(firmware, 1, 6);
    case 18:
    case 26:
        return below(firmware, 1, 3);
    case 33:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- state

void DI_Olvek::updateState(const deviceInfo_t &info, QByteArray state)
{
    // This must come first, because every stateValue read below depends on m_stored being
    // refreshed.
    loadState(info, state);
    InfraredRules::applyTestResult(m_stored);
    const bool testMode = stateValue("Z1.fCustomBit");
    // Test mode counts as active, so readings stay visible and enabled while testing.
    const bool active = stateValue("Z1.fActive") || testMode;
    const int movement = int(stateValue("Z1.bMove"));
    const bool alarm = stateValue("Z1.fAlarm");
    const bool failed = stateValue("Z1.fFail");

    // A two-level detector's sensitivity is never taken from the device: the
    // editor shows what was last written, and stays blank until then, so that
    // either choice is a change that can be written.
    const bool twoLevels = twoLevelSensitivity();
    if (twoLevels) {
        const QStringList names{tr("High", "sensitivity"), tr("Low", "sensitivity")};
        // The names are replaced only when they differ, so a pending edit is not reset on every
        // report. With m_writtenTwoLevel still at -1, the editor is left unselected.
        if (m_editEnumManager->enumNames(m_propSensitivity) != names) {
            m_editEnumManager->setEnumNames(m_propSensitivity, names);
            if (!m_propSensitivity->isModified())
                m_editEnumManager->setValue(m_propSensitivity, m_writtenTwoLevel);
        }
        setPropertyLevel(m_propSensitivity, 0);
        // Once the device has been sent the edited choice, the next report clears the modified
        // mark.
        if (m_propSensitivity->isModified() && m_editEnumManager->value(m_propSensitivity) == m_writtenTwoLevel)
            setPropertyModified(m_propSensitivity, false);
    } else {
        setPropertyLevel(m_propSensitivity, 0);
        // Device level 1 becomes index 0 ("Level 1 (max)"), and level 4 becomes index 3.
        const int index = deviceSensitivity() - 1;
        // An untouched editor follows the device and caches its text for the status line. An edit
        // that the device has since reached stops being marked modified.
        if (!m_propSensitivity->isModified()) {
            m_editEnumManager->setValue(m_propSensitivity, index);
            m_sensitivityText = m_propSensitivity->valueText();
        } else if (m_editEnumManager->value(m_propSensitivity) == index) {
            setPropertyModified(m_propSensitivity, false);
        }
    }

    int stateIndex = NoAlarm;
    quint32 stateLevel = 0;
    // Alarm outranks failure. With the alarm flag set, movement 2 gives Alarm in alarm colour;
    // movement 0 or 1 gives Enabling, only highlighted.
    if (alarm) {
        stateIndex = movement == 2 ? Alarm : Enabling;
        stateLevel = movement == 2 ? MarkAlarm : MarkHighlight;
    } else if (failed) {
        stateIndex = Failure;
        stateLevel = MarkFault;
    }
    m_enumManager->setValue(m_propState, stateIndex);
    setPropertyLevel(m_propState, stateLevel);

    // An inactive sensor shows movement 0, "Off", whatever Z1.bMove holds.
    m_enumManager->setValue(m_propMovement, active ? movement : 0);
    setPropertyLevel(m_propMovement, DeviceKit::levelWhen(movement == 2, MarkAlarm));
    using namespace LevelRules;
    apply(*this, {{m_propCase, {caseOpen(MarkAlarm)}}, {m_propMainBattery, {batteryLow(MarkFault)}}});
    for (QtProperty *property : {m_groupIr, m_propMovement, m_propState})
        property->setEnabled(active);

    const quint32 serial = info.serialNumber;
    // devState is 0 when inactive, 3 when failed, and otherwise the raw movement. For example,
    // active, not failed, movement 2 stores 2.
    storeFieldValue(QStringLiteral("devState"), serial, !active ? 0 : failed ? 3 : movement);
    storeFieldValue(QStringLiteral("fCustomBit"), serial, int(testMode));
    storeFieldValue(QStringLiteral("fAlarm"), serial, int(alarm));
    // The raw device level is stored even on two-level detectors, whose editor ignores it.
    storeFieldValue(QStringLiteral("sens"), serial, deviceSensitivity());

    // The base update runs last, after every row and field for this report is set.
    DeviceItem::updateState(info, state);
}

bool DI_Olvek::hasAlarm() const
{
    // Only link state 2 can raise an alarm; a cleared state.fNorma flag is the alarm.
    return m_info.linkState == 2 && !stateValue("state.fNorma");
}

bool DI_Olvek::hasFault() const
{
    // A fault needs link state 2 plus any one of: main power flag clear, zone failure, or case
    // flag clear.
    return m_info.linkState == 2 && (!stateValue("state.fMainPwr") || stateValue("Z1.fFail") || !stateValue("state.fCase"));
}

QVariant DI_Olvek::data(int role) const
{
    // Roles other than status text are passed through InfraredRules with the base value.
    if (role != DeviceRole::StatusText)
        return InfraredRules::roleData(*this, role, DeviceItem::data(role));
    const QString base = DeviceItem::data(role).toString();
    if (!isOnline())
        return base;
    QStringList sensitivity;
    // m_sensitivityText is filled only in the four-level branch of updateState, so until then the
    // sensitivity part is left out.
    if (!m_sensitivityText.isEmpty())
        sensitivity << tr("Sensitivity: %1").arg(m_sensitivityText);
    return InfraredRules::statusText(*this, {tr("Sensor is off"), tr("Failure"), m_propMovement->valueText(), sensitivity,
                                             tr("Test mode"), base});
}

// ---------------------------------------------------------------- settings

bool DI_Olvek::sensitivityDiffers() const
{
    // With two levels, a blank editor (-1) never counts as changed. Any choice counts as changed
    // until it equals the last written index; for example, edited 0 against -1 differs. With four
    // levels the index is shifted back to a device level: edited 2 against device 3 is equal.
    const int edited = m_editEnumManager->value(m_propSensitivity);
    if (twoLevelSensitivity())
        return edited >= 0 && edited != m_writtenTwoLevel;
    return edited + 1 != deviceSensitivity();
}

void DI_Olvek::writeDeviceConfiguration()
{
    // Sent now (High 1, Low 2): from here on the two-level editor's choice
    // counts as the device's.
    if (twoLevelSensitivity() && m_propSensitivity->isModified())
        m_writtenTwoLevel = m_editEnumManager->value(m_propSensitivity);
    // m_writtenTwoLevel is set before the base sends, so the next report clears the modified mark.
    DeviceItem::writeDeviceConfiguration();
}

bool DI_Olvek::isConfigurationChanged() const
{
    // Sensitivity is checked here in addition to the base's comparison.
    return DeviceItem::isConfigurationChanged() || sensitivityDiffers();
}

bool DI_Olvek::isPropertyChanged(QtProperty *property) const
{
    if (property != m_propSensitivity)
        return DeviceItem::isPropertyChanged(property);
    // Checking the sensitivity row also refreshes m_configurationClean for the whole
    // configuration.
    m_configurationClean = !isConfigurationChanged();
    return sensitivityDiffers();
}

void DI_Olvek::executeAction(const int &id)
{
    switch (id) {
    case EnableTestAction:
        enableTestMode();
        break;
    case DisableTestAction:
        disableTestMode();
        break;
    case PreciseAction:
        setPreciseMode();
        break;
    case RoughAction:
        setRoughMode();
        break;
    default:
        DeviceItem::executeAction(id);
    }
}

void DI_Olvek::enableTestMode()
{
    // The two test-mode packets differ only in the last byte: 1 enables and 2 disables.
    CommandReport::send(tr("Enable test mode"), {this}, packetBytes({0x00, 0x05, 0x01, 0x02, 0x01, 0x01}));
}

void DI_Olvek::disableTestMode()
{
    CommandReport::send(tr("Disable test mode"), {this}, packetBytes({0x00, 0x05, 0x01, 0x02, 0x01, 0x02}));
}

void DI_Olvek::setSensitivityLevel(int level)
{
    // level is the device's own level (1 is the most sensitive) and is sent as the last packet
    // byte.
    sendSensitivity(tr("Sensitivity level %1").arg(level), level);
}

void DI_Olvek::sendSensitivity(const QString &command, int level)
{
    CommandReport::send(command, {this}, packetBytes({0x00, 0x05, 0x01, 0x02, 0x02, quint8(level)}));
}

void DI_Olvek::setPreciseMode()
{
    // Precise mode is level 1 ("Level 1 (max)"), and rough mode below is level 4 ("Level 4
    // (min)").
    sendSensitivity(tr("Precise mode"), 1);
}

void DI_Olvek::setRoughMode()
{
    sendSensitivity(tr("Rough mode"), 4);
}

// ---------------------------------------------------------------- models

DeviceDescription DI_Olvek_Pemmel::description()
{
    // Codes 33 and 52 keep the family's settings and writes but carry only the base field names
    // and titles.
    DeviceDescription d = describeFamily({33, 52}, QStringLiteral("zentar-kemrel.png"));
    d.fieldNames = DeviceDescription::baseFieldNames();
    d.titles = DeviceTitles::base();
    return d;
}

DI_Olvek_Pemmel::DI_Olvek_Pemmel(const deviceInfo_t &info, bool kastrelMode)
    : DI_Olvek(info, kastrelMode, &DI_Olvek_Pemmel::description)
{
}

DeviceDescription DI_Olvek_ISP2::description()
{
    return describeFamily({26}, QStringLiteral("zentar-olvek_isp2.png"));
}

DI_Olvek_ISP2::DI_Olvek_ISP2(const deviceInfo_t &info, bool kastrelMode)
    : DI_Olvek(info, kastrelMode, &DI_Olvek_ISP2::description)
{
}

// The extra text applies only to the status role, online, and firmware below 1.3, the same range
// where twoLevelSensitivity is true for type 26.
QVariant DI_Olvek_ISP2::data(int role) const
{
    if (role != DeviceRole::StatusText || !isOnline()
        || QVersionNumber::compare(firmwareVersion(), QVersionNumber(1, 3)) >= 0)
        return DI_Olvek::data(role);
    const QString text = DI_Olvek::data(role).toString();
    // Only the low two bits of state byte 6 are read. For example, 0x05 gives 1 ("high"), and 0x02
    // gives "low".
    const QString level = (m_stored.at(6) & 0x03) == 1 ? tr("high") : tr("low");
    const QString head = tr("Sensitivity: %1").arg(level);
    // When the base text is empty, the sensitivity part stands alone with no trailing comma.
    return text.isEmpty() ? head : head + QStringLiteral(", ") + text;
}

DeviceDescription DI_Kemrel::description()
{
    DeviceDescription d = describeFamily({18}, QStringLiteral("zentar-kemrel.png"));
    // Type 18 keeps the family description but requires firmware 1.14 for feature 0.
    d.features = QList<DeviceKit::FeatureMinimum>{{0, QVersionNumber(1, 14)}};
    return d;
}

DI_Kemrel::DI_Kemrel(const deviceInfo_t &info, bool kastrelMode) : DI_Olvek(info, kastrelMode, &DI_Kemrel::description)
{
}
