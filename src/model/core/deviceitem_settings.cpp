// The settings of a device class as its description gives them: their
// editors, the echo of the device's values, the changed-tests, the writes and
// the configuration-file accessors.

#include "deviceitem.h"

#include "qtpropertymanager.h"
#include "statelayout.h"
#include "widgetdevicewritesettings.h"

#include <QDebug>

#include <utility>

// Looks the key up in a copy of the class description; an unknown key is only logged, and nothing
// is recorded. Only settings added here are echoed, written, compared or read from files, because
// every later step searches m_settings.
QtProperty *DeviceItem::addSetting(QtProperty *group, const QString &key)
{
    const DeviceDescription d = describedAs();
    const SettingDescription *s = d.setting(key);
    if (!s) {
        qWarning().noquote() << QStringLiteral("No setting %1 in the description of %2")
                                    .arg(key, QLatin1String(metaObject()->className()));
        return nullptr;
    }
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    QtProperty *property = nullptr;
    // The branch order fixes the editor: read-only wins even when names are given, names give a
    // pencil enum, and anything else gets a ranged integer editor. editorValue and setEditorValue
    // must test in this same order to reach the right manager.
    if (s->readOnly) {
        property = kit.readOnlyEnum(group, s->title, s->names);
    } else if (!s->names.isEmpty()) {
        property = kit.editableEnum(group, s->title, s->names);
    } else {
        // The integer editor is not built through the kit, so its group is attached here by hand.
        property = m_editIntManager->addProperty(s->title);
        m_editIntManager->setRange(property, s->minimum, s->maximum);
        if (group)
            group->addSubProperty(property);
    }
    // The description is copied into the Setting, because `s` points into `d`, which dies when
    // this method returns.
    m_settings.append(Setting{*s, property});
    return property;
}

const DeviceItem::Setting *DeviceItem::findSetting(const QString &key) const
{
    // A linear search; for a duplicate key the setting added first is found.
    for (const Setting &setting : m_settings)
        if (setting.description.key == key)
            return &setting;
    return nullptr;
}

const DeviceItem::Setting *DeviceItem::findSetting(const QtProperty *property) const
{
    for (const Setting &setting : m_settings)
        if (setting.property == property)
            return &setting;
    return nullptr;
}

int DeviceItem::editorValue(const Setting &setting) const
{
    // Picks the manager the same way addSetting created the editor.
    if (setting.description.readOnly)
        return m_enumManager->value(setting.property);
    if (setting.description.names.isEmpty())
        return m_editIntManager->value(setting.property);
    return m_editEnumManager->value(setting.property);
}

void DeviceItem::setEditorValue(const Setting &setting, int value)
{
    if (setting.description.readOnly)
        m_enumManager->setValue(setting.property, value);
    else if (setting.description.names.isEmpty())
        m_editIntManager->setValue(setting.property, value);
    else
        m_editEnumManager->setValue(setting.property, value);
}

std::optional<int> DeviceItem::deviceSettingValue(const QString &) const
{
    // The base reads no setting from the device. A class that can read one overrides this, as
    // DI_Drovi and DI_Fotra do for settings without a field.
    return std::nullopt;
}

bool DeviceItem::followsDevice(const Setting &setting) const
{
    // A setting follows the device when it names a state field or when its class reports a reading
    // for it.
    return !setting.description.field.isEmpty() || deviceSettingValue(setting.description.key).has_value();
}

int DeviceItem::deviceValue(const Setting &setting) const
{
    const SettingDescription &d = setting.description;
    // With no field, the class's reading is used, taken as 0 when there is none. Either raw value
    // goes through the description's editorValue to become an editor index.
    if (d.field.isEmpty())
        return d.editorValue(deviceSettingValue(d.key).value_or(0));
    return d.editorValue(int(stateValue(d.field)));
}

bool DeviceItem::differs(const Setting &setting) const
{
    // A setting the base cannot read from the device is judged by its class.
    if (!followsDevice(setting))
        return false;
    // Compares in editor terms: the editor's value against the device value converted as above.
    return editorValue(setting) != deviceValue(setting);
}

int DeviceItem::settingValue(const QString &key) const
{
    const Setting *setting = findSetting(key);
    // Returns -1 for a key that was never added.
    return setting ? editorValue(*setting) : -1;
}

void DeviceItem::echoSettings()
{
    for (const Setting &setting : qAsConst(m_settings)) {
        const SettingDescription &d = setting.description;
        QtProperty *property = setting.property;
        // Settings that the base cannot read are skipped here.
        if (!followsDevice(setting))
            continue; // its class follows the device
        // A null minimum firmware means no minimum. For example, firmware 1.9 against a minimum of
        // 1.10 compares below, so the editor is locked.
        if (!d.firmware.isNull() && QVersionNumber::compare(firmwareVersion(), d.firmware) < 0) {
            // ORing keeps the property's other marks.
            setPropertyLevel(property, propertyLevel(property) | MarkNeverEditable);
            property->setEnabled(false);
        }
        // A read-only or unedited setting simply shows the device. An edited one keeps the user's
        // value, and its modified mark is dropped once the device reports the same value.
        if (d.readOnly || !property->isModified())
            setEditorValue(setting, deviceValue(setting));
        else if (!differs(setting))
            setPropertyModified(property, false);
    }
}

bool DeviceItem::isConfigurationChanged() const
{
    // Read-only settings never count as a change.
    for (const Setting &setting : m_settings)
        if (!setting.description.readOnly && differs(setting))
            return true;
    return false;
}

bool DeviceItem::isPropertyChanged(QtProperty *property) const
{
    const Setting *setting = findSetting(property);
    // A property that is not a setting, or is read-only, never reports a change.
    if (!setting || setting->description.readOnly)
        return false;
    // When the flag is set, each per-property test also refreshes the cached whole-configuration
    // result.
    if (m_wholeConfigurationCheck)
        m_configurationClean = !isConfigurationChanged();
    return differs(*setting);
}

// Only queues steps; runSettingSteps sends them. Each write that serves the firmware goes out when
// it is marked always or when any of its settings was edited.
void DeviceItem::writeSettings()
{
    const QVersionNumber firmware = firmwareVersion();
    for (const SettingWrite &write : qAsConst(m_writes)) {
        if (!write.serves(firmware))
            continue;
        QList<const Setting *> carried;
        bool edited = write.always;
        for (const QString &key : write.settings) {
            // Keys this item never added are skipped silently.
            if (const Setting *setting = findSetting(key)) {
                carried << setting;
                edited = edited || setting->property->isModified();
            }
        }
        // A write with no edit, or with none of its settings present, is skipped.
        if (!edited || carried.isEmpty())
            continue;

        QList<int> values;
        QStringList titles;
        for (const Setting *setting : carried) {
            // Editor values are turned back into device values by the description.
            values << setting->description.deviceValue(editorValue(*setting));
            titles << setting->description.title;
        }
        QByteArray data;
        if (write.data) {
            data = write.data(values);
        } else {
            // Without a builder, each value gives one byte, its low 8 bits.
            for (int value : values)
                data.append(char(value));
        }

        const QString name = settingsStepName(titles);
        if (write.kind == SettingWrite::Queued) {
            addSettingSteps({CommandReport::Step::sendData(name, write.prefix + data)});
        } else if (write.kind == SettingWrite::Direct) {
            // A direct write wraps prefix and data in a send-data packet for this device and waits
            // for the send-data acknowledgement.
            addSettingSteps({CommandReport::Step::direct(
                name, packetBytes({PT_DEVICE_SEND_DATA, deviceId()}) + write.prefix + data, PT_DEVICE_SEND_DATA_ACK)});
        } else {
            // Any other kind writes the data into the device memory at `cell` and then restarts
            // the device.
            addSettingSteps(memoryWriteSteps(name, write.cell, data));
        }

        if (!write.mirror)
            continue;
        const StateLayout::Layout *layout = StateLayout::deviceLayout(deviceType());
        // Index i of carried matches index i of values, because both lists were built in the same
        // loop.
        for (int i = 0; i < carried.size(); ++i) {
            const StateLayout::Field *field = layout ? layout->field(carried.at(i)->description.field) : nullptr;
            // The sent value is ORed into the stored state field, so mirroring can set bits but
            // never clears one.
            if (field)
                StateLayout::write(m_stored.data(), *field, StateLayout::read(m_stored.bytes(), *field) | values.at(i));
        }
    }
}

QString DeviceItem::settingsStepName(const QStringList &titles)
{
    QStringList quoted;
    for (const QString &title : titles)
        quoted << tr("\"%1\"").arg(title);
    // ["Main source"] gives the setting "Main source". ["A", "B"] gives the settings "A", "B".
    if (quoted.size() == 1)
        return tr("the setting %1").arg(quoted.first());
    return tr("the settings %1").arg(quoted.join(QStringLiteral(", ")));
}

QList<CommandReport::Step> DeviceItem::memoryWriteSteps(const QString &name, quint16 cell, const QByteArray &data) const
{
    // The restart applies what was written: it goes only once the master took the write.
    return {CommandReport::Step::direct(
                name, packetBytes({PT_DEVICE_EEPROM_WRITE_REQ, deviceId(), quint8(cell), quint8(cell >> 8)}) + data,
                PT_DEVICE_EEPROM_WRITE_ACK),
            CommandReport::Step::direct(tr("the reboot"), packetBytes({PT_REBOOT_DEVICE, deviceId()}),
                                        PT_REBOOT_DEVICE_ACK)};
}

void DeviceItem::addSettingSteps(const QList<CommandReport::Step> &steps)
{
    // Steps add up across writes until runSettingSteps takes them all.
    m_settingSteps << steps;
}

void DeviceItem::runSettingSteps()
{
    // The queue is emptied before running, so steps added while this batch runs wait for the next
    // call. With nothing queued, no report is made.
    const QList<CommandReport::Step> steps = std::exchange(m_settingSteps, {});
    if (steps.isEmpty())
        return;
    CommandReport *report = CommandReport::run(tr("Write settings"), {this}, steps);
    // The newest report is stored even when null, so a null report also stops an older report from
    // reaching the panel.
    m_settingsReport = report;
    if (!report)
        return;
    report->follow(this, [this, report](const QString &text, bool failed, bool finished) {
        // The panel answers for the last write only.
        if (report == m_settingsReport)
            followSettingsReport(text, failed, finished);
    });
}

void DeviceItem::followSettingsReport(const QString &text, bool failed, bool finished)
{
    WidgetDeviceWriteSettings *panel = writeSettingsPanel();
    // A write that failed waits no longer: the edits stay, to be written again.
    if (finished && failed && panel->state() == WidgetDeviceWriteSettings::WritingSettings)
        setWriteSettingsState(WidgetDeviceWriteSettings::HasChanges);
    panel->setAnswer(text, failed);
}

QVariant DeviceItem::fileSettingValue(const QString &key) const
{
    const Setting *setting = findSetting(key);
    // Returns an invalid QVariant for an unknown key or a setting not carried for this device
    // type.
    if (!setting || !setting->description.carriedFor(deviceType()))
        return QVariant();
    const int value = editorValue(*setting);
    // Settings marked boolean in files give true for any non-zero value, for example 2 gives true.
    return setting->description.booleanInFiles ? QVariant(value != 0) : QVariant(value);
}

bool DeviceItem::setFileSettingValue(const QString &key, int value)
{
    const Setting *setting = findSetting(key);
    // Returns false for an unknown key, a setting not carried for this type, or an export-only
    // setting. Otherwise the value goes straight to the editor as an editor index.
    if (!setting || !setting->description.carriedFor(deviceType()) || setting->description.exportOnly)
        return false;
    setEditorValue(*setting, value);
    return true;
}
