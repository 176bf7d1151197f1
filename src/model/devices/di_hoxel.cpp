/*
 * Presents a sounder with a light and a sound output. updateState decodes the 8-byte state record
 * into fault levels, output texts and stored field values, then adds, refreshes or removes the
 * optional zones handler property as the device's versions allow. That property is built once, on
 * first need, and afterwards only moved in and out of m_topProperties, so its editor value and
 * modified flag outlive a removal. isConfigurationChanged and writeDeviceConfiguration weigh and
 * send the edited zones value against bit 1 of byte 0 of the stored record.
 */
#include "di_hoxel.h"

#include "qtpropertymanager.h"

#include <QDebug>

namespace {
// An output word: low byte bit 6 failure, high byte bits 0-4 the mode and
// bit 6 the output enabled.
bool enabled(quint16 word)
{
    return word & 0x4000;
}
bool failed(quint16 word)
{
    return word & 0x0040;
}
int mode(quint16 word)
{
    return (word >> 8) & 0x1F;
}

// Reduces an output word to the stored field code: disabled gives 0, failed gives 1, mode 1 gives
// 2, mode 2 gives 0, and any other mode passes through. Example: 0x4100 is enabled, not failed,
// mode 1, so 2; 0x4300 gives 3; 0x0041 is disabled, so 0 despite its failure bit.
int outputCode(quint16 word)
{
    if (!enabled(word))
        return 0;
    if (failed(word))
        return 1;
    if (mode(word) == 1)
        return 2;
    return mode(word) == 2 ? 0 : mode(word);
}
} // namespace

DeviceDescription DI_Hoxel::description()
{
    DeviceDescription d;
    d.codes = {7};
    d.picture = QStringLiteral("zentar-hoxel.png");
    d.stateBytes = 8;
    DeviceKit::TitledKeys titles = DeviceKit::baseTitles({"gpCase", "gpMainPwr", "gpMainBattery"});
    titles << DeviceKit::TitledKey{"reservPwrState", tr("Reserv battery state")}
           << DeviceKit::baseTitles({"rl", "gpRssi"})
           << DeviceKit::TitledKeys{{"fMultiFunc", tr("Zones handler")},
                                    {"lightOut", tr("Light out")},
                                    {"soundOut", tr("Sound out")}};
    d.setTitledFields(titles);
    return d;
}

DI_Hoxel::DI_Hoxel(const deviceInfo_t &info, bool kastrelMode) : DeviceItem(info, kastrelMode, &DI_Hoxel::description)
{
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    m_groupOuts = kit.group(tr("Outs"));
    m_propLight = kit.text(m_groupOuts, tr("Light out"));
    m_propSound = kit.text(m_groupOuts, tr("Sound out"));
    m_topProperties << m_groupOuts;
}

// Any feature other than 0 and 2 gives false. At firmware exactly 1.11 the build number decides,
// so build 103 is refused and build 104 accepted.
bool DI_Hoxel::isFeatureSupported(int feature) const
{
    const QVersionNumber firmware = firmwareVersion();
    if (feature == 0)
        return QVersionNumber::compare(firmware, QVersionNumber(1, 9)) >= 0;
    if (feature != 2 || hardwareVersion().majorVersion() <= 1)
        return false;
    const int order = QVersionNumber::compare(firmware, QVersionNumber(1, 11));
    return order > 0 || (order == 0 && buildNumber() >= 104);
}

bool DI_Hoxel::zonesHandlerShown() const
{
    return m_propZones && m_topProperties.contains(m_propZones);
}

// Returns true only when it actually added the property, so callers emit updateProperties once.
// The property is built on the first call and reused after removeZonesHandler, and its editor
// value starts from the device's stored bit 1 of byte 0.
bool DI_Hoxel::addExtraProperties()
{
    if (!isFeatureSupported(2) || zonesHandlerShown())
        return false;
    if (!m_propZones) {
        const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
        m_propZones = kit.editableEnum(nullptr, tr("Zones handler"), {tr("Separated"), tr("United")});
    }
    m_topProperties << m_propZones;
    m_editEnumManager->setValue(m_propZones, int(m_stored.bit(0, 1)));
    qDebug().noquote() << deviceId() << "DI_Hoxel::addExtraProperties()";
    return true;
}

// Only takes the property out of the shown list; m_propZones stays alive so a later
// addExtraProperties can show it again with its old editor state.
void DI_Hoxel::removeZonesHandler()
{
    m_topProperties.removeAll(m_propZones);
    qDebug().noquote() << deviceId() << "DI_Hoxel::removeExtraProperties()";
    emit updateProperties(this);
}

// A disabled output reads Off even with its failure bit set; Fail is shown only for enabled
// outputs, and the rest fall to the mode text.
QString DI_Hoxel::outputText(quint16 word) const
{
    if (!enabled(word))
        return tr("Off");
    if (failed(word))
        return tr("Fail");
    return DeviceKit::modeText(mode(word), {tr("Off"), tr("On"), tr("Mask active: %1")});
}

void DI_Hoxel::updateState(const deviceInfo_t &info, QByteArray state)
{
    // Must come first: every level, text and stored value below reads m_stored from this record.
    loadState(info, state);
    const DeviceKit::StateBlock &s = m_stored;
    // Bits 7, 6 and 5 of byte 0 are clear on case, main battery and reserve battery trouble, which
    // marks those properties as faults.
    setPropertyLevel(m_propCase, DeviceKit::levelWhen(!s.bit(0, 7), MarkFault));
    setPropertyLevel(m_propMainBattery, DeviceKit::levelWhen(!s.bit(0, 6), MarkFault));
    setPropertyLevel(m_propReserveBattery, DeviceKit::levelWhen(!s.bit(0, 5), MarkFault));

    // Byte offsets 4 and 6 hold the light and sound output words.
    const quint16 light = s.word(4);
    const quint16 sound = s.word(6);
    m_stringManager->setValue(m_propLight, outputText(light));
    setPropertyLevel(m_propLight, DeviceKit::levelWhen(failed(light), MarkFault));
    m_stringManager->setValue(m_propSound, outputText(sound));
    setPropertyLevel(m_propSound, DeviceKit::levelWhen(failed(sound), MarkFault));

    const quint32 serial = info.serialNumber;
    storeFieldValue(QStringLiteral("lightOut"), serial, outputCode(light));
    storeFieldValue(QStringLiteral("soundOut"), serial, outputCode(sound));
    storeFieldValue(QStringLiteral("fMultiFunc"), serial, int(s.bit(0, 1)));

    DeviceItem::updateState(info, state);

    // The zones handler follows the versions of the record just taken.
    const int united = s.bit(0, 1);
    // Not shown: try to add it and refresh the view only if it was added. Shown and still
    // supported: follow the device unless the user has an edit pending, and drop the pending mark
    // once the device reports the edited value. Shown but no longer supported: remove it.
    if (!zonesHandlerShown()) {
        if (addExtraProperties())
            emit updateProperties(this);
    } else if (isFeatureSupported(2)) {
        if (!m_propZones->isModified())
            m_editEnumManager->setValue(m_propZones, united);
        else if (m_editEnumManager->value(m_propZones) == united)
            setPropertyModified(m_propZones, false);
    } else {
        removeZonesHandler();
    }
}

// Supply trouble counts only while online, but an open case or a failed output in the stored
// record counts even offline.
bool DI_Hoxel::hasFault() const
{
    const DeviceKit::StateBlock &s = m_stored;
    if (isOnline() && !(s.bit(0, 5) && s.bit(0, 6)))
        return true;
    return !s.bit(0, 7) || failed(s.word(4)) || failed(s.word(6));
}

bool DI_Hoxel::isConfigurationChanged() const
{
    return zonesHandlerShown() && m_editEnumManager->value(m_propZones) != int(m_stored.bit(0, 1));
}

// Only the zones property is judged; the check also refreshes m_configurationClean as a side
// effect.
bool DI_Hoxel::isPropertyChanged(QtProperty *property) const
{
    if (!m_propZones || property != m_propZones)
        return false;
    const bool changed = isConfigurationChanged();
    m_configurationClean = !changed;
    return changed;
}

void DI_Hoxel::writeDeviceConfiguration()
{
    // Sent at every write while the device has the setting.
    if (zonesHandlerShown())
        addSettingSteps({CommandReport::Step::sendData(
            settingsStepName({m_propZones->propertyName()}),
            QByteArray::fromHex("0005010201") + char(m_editEnumManager->value(m_propZones)))});
    // The zones step is added before the base class writes its own configuration.
    DeviceItem::writeDeviceConfiguration();
}

// Only the online status text is rebuilt here; other roles and the offline text come from
// DeviceItem. Example: a light word 0x0040 is disabled but failed, so it reads Off and the text
// gets an extra ", Fail".
QVariant DI_Hoxel::data(int role) const
{
    if (role != DeviceRole::StatusText || !isOnline())
        return DeviceItem::data(role);
    const QString light = m_propLight->valueText();
    QString text = DeviceKit::statusWithoutEmptyParts(
        tr("Light: %1, Sound: %2, %3").arg(light, m_propSound->valueText(), DeviceItem::data(role).toString()));
    // A light shown as failed says so once.
    if (failed(m_stored.word(4)) && light != tr("Fail"))
        text += QStringLiteral(", ") + tr("Fail");
    return text;
}
