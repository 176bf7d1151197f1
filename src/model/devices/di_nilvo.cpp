/*
 * Models a radio pulse-counter device with three inputs, building a property tree of three setting
 * editors, three input groups and extra status rows. A timer sends a keep-alive on each tick and,
 * readDelay later, asks for an 18-byte counter block whose two little-endian counts become the "N
 * imp" texts cached in m_counterTexts. updateState derives the device's work mode and counter type
 * from state bits, lays the tree out for them and keeps the user's differing edits until the
 * device reports the written inputs. onPropertyChanged must wrap the base handler so that
 * isPropertyChanged can tell a user edit, which goes through judgeEdit, from other changes.
 */
#include "di_nilvo.h"

#include "meterexchange.h"
#include "notices.h"
#include "qtpropertymanager.h"
#include "senddatamanager.h"
#include "widgetdevicewritesettings.h"

#include <QColor>
#include <QDebug>
#include <QPointer>

namespace {
// Read only when the constructor starts the timer, so setTimings changes the keep-alive period of
// items made afterwards.
int keepAliveInterval = 30000;
// Read on every keepAlive call, so a new value also applies to items that already exist.
int readDelay = 1000;

// The number a counter text starts with ("12 imp"); 0 for "Reading".
int leadingNumber(const QString &text)
{
    // The text up to the first space is parsed: "12 imp" gives 12, while "Unknown" fails to parse
    // and gives 0, like "Reading".
    bool ok = false;
    const int value = text.section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? value : 0;
}
} // namespace

DeviceDescription DI_Nilvo::description()
{
    DeviceDescription d;
    d.codes = {13};
    d.picture = QStringLiteral("zentar-nilvap.png");
    d.stateBytes = 7;
    // recordFields stores values under some of these keys and under several that are not listed
    // here, such as "Zone1btfSpeed".
    d.fieldNames = QStringList{"workMode",   "gpCase",     "gpMainPwr",     "gpMainBattery", "rl",
                               "gpRssi",     "sensorCntType", "sensorSpeed", "Zone1fFail",    "Zone1State",
                               "Zone1Value", "Zone2fFail", "Zone2State",    "Zone2Value",    "Zone3fAlarm"};
    d.titles = DeviceTitles::baseWithout({"gpUndef", "multiFunc", "reservPwrState", "gpAlarm", "gpCtrlCase", "gpMainPwr",
                                          "gpActiveZone"},
                                         {{"gpMainPwr", tr("Battery state", "nilvo2")},
                                          {"workMode", tr("Work mode")},
                                          {"sensorCntType", tr("Sensor counter mode")},
                                          {"sensorSpeed", tr("Sensor speed mode")},
                                          {"Zone1fFail", tr("Input 1 fault")},
                                          {"Zone1State", tr("Input 1 state")},
                                          {"Zone1Value", tr("Input 1 and 3 value")},
                                          {"Zone2fFail", tr("Input 2 fault")},
                                          {"Zone2State", tr("Input 2 state")},
                                          {"Zone2Value", tr("Input 2 value")},
                                          {"Zone3fAlarm", tr("Input 3 alarm")}});
    // The class follows the device in its editors itself (no state field):
    // the work mode and the counter type are derived from several bits.
    d.settings = {
        SettingDescription::choice("workMode", tr("Work mode"),
                                   {tr("Water counter"), tr("Water counter + leak detector"), tr("Heat counter")},
                                   QString())
            .inFiles(),
        SettingDescription::choice("inputMode", tr("Counter mode", "nilvo"), {tr("Relay"), tr("NAMUR")}, QString())
            .inFiles(),
        SettingDescription::choice("speedMode", tr("Speed mode"),
                                   {tr("300 iph"), tr("500 iph"), tr("3000 iph"), tr("5000 iph")}, QString())
            .inFiles(),
    };
    // The choice indexes are the values the code compares: the work mode index follows the
    // WorkMode enum, the counter mode index is the device counter type minus one (Relay 0 for type
    // 1, NAMUR 1 for type 2), and the speed index is compared directly with speed().
    return d;
}

void DI_Nilvo::setTimings(int keepAliveIntervalMs, int readDelayMs)
{
    keepAliveInterval = keepAliveIntervalMs;
    readDelay = readDelayMs;
}

DI_Nilvo::DI_Nilvo(const deviceInfo_t &info, bool kastrelMode) : DeviceItem(info, kastrelMode, &DI_Nilvo::description)
{
    // Texts are marked with QT_TR_NOOP and translated through t in the class context.
    const DeviceKit::KeptTr t(staticMetaObject);
    const DeviceKit::PropertyKit kit(m_groupManager, m_enumManager, m_editEnumManager, m_stringManager);
    m_groupSettings = kit.group(t(QT_TR_NOOP("Settings")));
    m_propWorkMode = addSetting(m_groupSettings, QStringLiteral("workMode"));
    m_propCounterMode = addSetting(m_groupSettings, QStringLiteral("inputMode"));
    m_propSpeedMode = addSetting(m_groupSettings, QStringLiteral("speedMode"));

    const QStringList inputStates{t(QT_TR_NOOP("Ok")), t(QT_TR_NOOP("Cut")), t(QT_TR_NOOP("Short circuit")),
                                  t(QT_TR_NOOP("Unknown"))};
    // The input 3 group gets the alarm state list instead of the cut and short-circuit list.
    const QString groupNames[3] = {t(QT_TR_NOOP("Input 1")), t(QT_TR_NOOP("Input 2")), t(QT_TR_NOOP("Input 3"))};
    for (int i = 0; i < 3; ++i) {
        m_groupInput[i] = kit.group(groupNames[i]);
        m_propState[i] = kit.readOnlyEnum(m_groupInput[i], t(QT_TR_NOOP("State")),
                                          i < 2 ? inputStates
                                                : QStringList{t(QT_TR_NOOP("No alarm")), t(QT_TR_NOOP("Alarm")),
                                                              t(QT_TR_NOOP("Failure")), t(QT_TR_NOOP("Unknown"))});
        m_propCounter[i] = kit.text(m_groupInput[i], t(QT_TR_NOOP("Counter")));
        m_stringManager->setValue(m_propCounter[i], t(QT_TR_NOOP("Reading")));
        // One cached text for each input; onCounterReply, judgeEdit and recordFields index entries
        // 0 to 2, so the list must hold three entries.
        m_counterTexts << t(QT_TR_NOOP("Reading"));
    }

    // The two base battery rows are replaced by a single main battery row whose index 0 means Low
    // and 1 means Good.
    m_propStatus->removeSubProperty(m_propMainBattery);
    m_propStatus->removeSubProperty(m_propReserveBattery);
    m_propBattery = kit.readOnlyEnum(m_propStatus, t(QT_TR_NOOP("Main battery state")),
                                     {t(QT_TR_NOOP("Low")), t(QT_TR_NOOP("Good"))});
    m_propInterval = kit.readOnlyEnum(m_propStatus, t(QT_TR_NOOP("Transmit interval")),
                                      {t(QT_TR_NOOP("60 min")), t(QT_TR_NOOP("30 sec"))});
    m_topProperties << m_groupSettings << m_groupInput[0] << m_groupInput[1] << m_groupInput[2];

    setWritePanelText(
        tr("You can customize device behaviour:<br>Counter type:<ul><li><b>Relay</b> - w\\o sc and cut "
           "protection</li><li><b>NAMUR</b> - w\\ SC and cut protection</li></ul><b>Leak detector</b>: enable or "
           "disable external leak detector<br>"));

    // keepAlive is also called once right away, so the first counter read comes after readDelay
    // instead of after a full keep-alive interval.
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &DI_Nilvo::keepAlive);
    m_keepAliveTimer.start(keepAliveInterval);
    keepAlive();
}

// ---------------------------------------------------------------- device values

bool DI_Nilvo::inUse(int input) const
{
    // Maps input numbers 1 to 3 to their active flags; any other number counts as not in use.
    switch (input) {
    case 1:
        return stateValue("Z1.fActive");
    case 2:
        return stateValue("Z2.fActive");
    case 3:
        return stateValue("Z3.fActive");
    default:
        return false;
    }
}

int DI_Nilvo::deviceWorkMode() const
{
    // An active input 3 takes precedence over the heat setup: with Z3 active and a Z1 counter type
    // of 3, the result is WaterAndLeak.
    if (inUse(3))
        return WaterAndLeak;
    return heatSetUp() ? HeatCounter : WaterCounter;
}

int DI_Nilvo::deviceCounterType() const
{
    // Stays 3 when neither input 1 nor input 2 is active; when both are active, input 2's type
    // overrides input 1's.
    int type = 3;
    if (inUse(1))
        type = int(stateValue("Z1.btfCntType"));
    if (inUse(2))
        type = int(stateValue("Z2.btfCntType"));
    return type;
}

quint32 DI_Nilvo::count(int index) const
{
    // Index 0 reads offset 2 and any other index reads offset 6. The block starts as 18 zero
    // bytes, so both counts are 0 until a reply arrives.
    return MeterExchange::le32(m_counterBlock, index == 0 ? 2 : 6);
}

// ---------------------------------------------------------------- keep-alive and counters

void DI_Nilvo::keepAlive()
{
    SendDataManager::instance()->enqueue({this}, MeterExchange::keepAlivePayload());
    QTimer::singleShot(readDelay, this, &DI_Nilvo::readCounters); // bound to the item: gone with it
}

void DI_Nilvo::readCounters()
{
    // No read happens while an address reset is pending or while the edited settings differ from
    // the device, so the "Unknown" counters shown during an edit stay in place.
    if (isAddressResetPending() || isConfigurationChanged())
        return;
    // The reply callback may run after the item is deleted. The QPointer lets it skip the item in
    // that case, and the address is copied so the warning can still name it.
    QPointer<DI_Nilvo> self(this);
    const int address = this->address();
    emit sendPacket(MeterExchange::counterRequest(deviceId()), [self, address](const Packet &reply) {
        if (packetTypeOf(reply) != PT_GET_RFADDITIONAL_DATA_ACK) {
            qWarning() << address << "NOT PT_GET_RFADDITIONAL_DATA_ACK";
            return false;
        }
        return self ? self->onCounterReply(reply) : true;
    });
}

bool DI_Nilvo::onCounterReply(const Packet &reply)
{
    // An empty block leaves the counters and texts untouched.
    const QByteArray block = MeterExchange::counterBlock(reply, BlockSize, address());
    if (block.isEmpty())
        return true;
    const quint32 count1 = MeterExchange::le32(block, 2);
    const quint32 count2 = MeterExchange::le32(block, 6);
    // The block is replaced and views are told only when a count differs, so ClassValue and Value2
    // refresh only on real changes.
    if (count1 != count(0) || count2 != count(1)) {
        m_counterBlock = block;
        emitDataChanged();
    }
    // In the heat setup the first count belongs to input 3's row, and inputs 1 and 2 keep
    // "Reading". While edits are pending the texts are left as they are.
    if (heatSetUp()) {
        m_stringManager->setValue(m_propCounter[2], tr("%1 imp").arg(count1));
        m_stringManager->setValue(m_propCounter[0], tr("Reading"));
        m_stringManager->setValue(m_propCounter[1], tr("Reading"));
    } else if (!m_editsPending) {
        m_stringManager->setValue(m_propCounter[0], tr("%1 imp").arg(count1));
        m_stringManager->setValue(m_propCounter[1], tr("%1 imp").arg(count2));
    } else {
        qWarning() << address() << "Maybe something is wrong";
    }
    // Caches what is shown, for example "12 imp" for a count of 12, so judgeEdit can restore it
    // and recordFields can parse 12 back out.
    for (int i = 0; i < 3; ++i)
        m_counterTexts[i] = m_propCounter[i]->valueText();
    emit updated(this);
    return true;
}

void DI_Nilvo::setCounterTexts(const QString &text)
{
    // Only the displayed rows change; m_counterTexts keeps its previous entries.
    for (QtProperty *counter : m_propCounter)
        m_stringManager->setValue(counter, text);
}

// ---------------------------------------------------------------- tree layout

void DI_Nilvo::showRow(QtProperty *group, QtProperty *property, bool shown)
{
    const QList<QtProperty *> present = group->subProperties();
    // Nothing happens when the row is already in the requested state, which makes repeated layout
    // calls cheap.
    if (present.contains(property) == shown)
        return;
    if (!shown) {
        group->removeSubProperty(property);
        return;
    }
    // Back in its place of the group's design order.
    QList<QtProperty *> design{m_propWorkMode, m_propCounterMode, m_propSpeedMode};
    // Any group other than the three input groups is treated as the settings group.
    for (int i = 0; i < 3; ++i)
        if (group == m_groupInput[i])
            design = {m_propState[i], m_propCounter[i]};
    // The row goes after its last present predecessor. For example, with the counter mode hidden,
    // showing the speed mode puts it after the work mode. With no predecessor, after stays null
    // and the row goes to the front.
    QtProperty *after = nullptr;
    for (QtProperty *p : design) {
        if (p == property)
            break;
        if (present.contains(p))
            after = p;
    }
    group->insertSubProperty(property, after);
}

void DI_Nilvo::applyWaterLayout(bool statesShown)
{
    // Until the first state with active inputs arrives, the counter and speed rows are left alone.
    if (!m_settingsNotLoaded) {
        showRow(m_groupSettings, m_propCounterMode, true);
        showRow(m_groupSettings, m_propSpeedMode, true);
    }
    for (int i = 0; i < 2; ++i) {
        showRow(m_groupInput[i], m_propState[i], statesShown);
        showRow(m_groupInput[i], m_propCounter[i], true);
        m_groupInput[i]->setEnabled(true);
    }
    // Input 3's counter row shows only in the heat layout.
    showRow(m_groupInput[2], m_propCounter[2], false);
}

void DI_Nilvo::applyLayout(int workMode, int counter)
{
    switch (workMode) {
    case WaterCounter:
        // The counter value is a Counter mode index. Input states stay hidden for Relay (0) and
        // for the heat value 2, so they show only for NAMUR (1).
        applyWaterLayout(counter != 0 && counter != 2);
        m_groupInput[2]->setEnabled(false);
        showRow(m_groupInput[2], m_propState[2], false);
        break;
    case WaterAndLeak:
        // In this mode the states also show for the value 2, which judgeEdit remembers after
        // leaving the heat mode.
        applyWaterLayout(counter != 0);
        m_groupInput[2]->setEnabled(true);
        showRow(m_groupInput[2], m_propState[2], true);
        // Input 3 shows index 3 "Unknown" until updateState writes its alarm bit.
        m_enumManager->setValue(m_propState[2], 3);
        break;
    case HeatCounter:
        showRow(m_groupSettings, m_propCounterMode, false);
        showRow(m_groupSettings, m_propSpeedMode, false);
        for (int i = 0; i < 2; ++i) {
            m_groupInput[i]->setEnabled(false);
            showRow(m_groupInput[i], m_propState[i], false);
            showRow(m_groupInput[i], m_propCounter[i], false);
        }
        m_groupInput[2]->setEnabled(true);
        showRow(m_groupInput[2], m_propCounter[2], true);
        showRow(m_groupInput[2], m_propState[2], false);
        break;
    // An unknown work mode leaves the tree as it is.
    default:
        break;
    }
}

// ---------------------------------------------------------------- settings

void DI_Nilvo::loadEditors(int workMode, int counterType)
{
    m_editEnumManager->setValue(m_propWorkMode, workMode);
    // Device counter types 1 and 2 become the Relay and NAMUR indexes 0 and 1.
    m_editEnumManager->setValue(m_propCounterMode, counterType - 1);
    m_editEnumManager->setValue(m_propSpeedMode, speed());
    // Speed indexes 2 and 3 (3000 and 5000 iph) are marked as a fault, matching the warning that
    // startWrite shows.
    setPropertyLevel(m_propSpeedMode, DeviceKit::levelWhen(speed() > 1, MarkFault));
}

void DI_Nilvo::clearEditorMarks()
{
    for (QtProperty *editor : {m_propWorkMode, m_propCounterMode, m_propSpeedMode})
        setPropertyModified(editor, false);
}

bool DI_Nilvo::isConfigurationChanged() const
{
    const int w = workMode();
    // With the device in the heat setup, input 3 unused and Heat chosen, nothing counts as
    // changed, since the counter and speed editors are hidden in that layout.
    if (!inUse(3) && heatSetUp() && w == HeatCounter)
        return false;
    // For example, a device counter type of 2 and a counter mode editor of 1 match (1 == 2 - 1).
    return inputMode() != deviceCounterType() - 1 || speedMode() != speed() || w != deviceWorkMode();
}

void DI_Nilvo::onPropertyChanged(QtProperty *property, bool userEdit)
{
    // Only the user's edit lays the tree out and marks the inputs unknown.
    const bool saved = m_judgingUserEdit;
    // The flag is set only for the duration of the base handler and then restored, so an
    // isPropertyChanged call made outside this handler takes the plain comparison path.
    m_judgingUserEdit = userEdit;
    DeviceItem::onPropertyChanged(property, userEdit);
    m_judgingUserEdit = saved;
}

bool DI_Nilvo::isPropertyChanged(QtProperty *property) const
{
    // Only the three setting editors can report a change.
    if (property != m_propWorkMode && property != m_propCounterMode && property != m_propSpeedMode)
        return false;
    if (!m_judgingUserEdit)
        return isConfigurationChanged();
    // judgeEdit changes the layout and texts, hence the cast away from const.
    return const_cast<DI_Nilvo *>(this)->judgeEdit(property);
}

bool DI_Nilvo::judgeEdit(QtProperty *property)
{
    const int value = m_editEnumManager->value(property);
    if (property == m_propCounterMode) {
        // A counter edit lays out the remembered work mode again. In the heat mode the remembered
        // counter is forced to 2, so a later switch to a water mode lays out as if that value had
        // been chosen.
        applyLayout(m_rememberedWorkMode, value);
        m_rememberedCounter = m_rememberedWorkMode == HeatCounter ? 2 : value;
    } else if (property == m_propWorkMode) {
        applyLayout(value, m_rememberedCounter);
        m_rememberedWorkMode = value;
        // Returning to the device's own work mode brings back the cached counter texts, with
        // "Unknown" for any empty entry.
        if (value == deviceWorkMode()) {
            for (int i = 0; i < 3; ++i)
                m_stringManager->setValue(m_propCounter[i],
                                          m_counterTexts.at(i).isEmpty() ? tr("Unknown") : m_counterTexts.at(i));
        }
    }

    // The same heat case that isConfigurationChanged treats as unchanged: the editor marks are
    // cleared and the edit is not a change.
    if (property == m_propWorkMode && !inUse(3) && heatSetUp() && value == HeatCounter) {
        m_configurationClean = true;
        clearEditorMarks();
        return false;
    }
    // While the edits differ from the device, every input shows "Unknown" with its levels cleared.
    // m_editsPending stops onCounterReply from overwriting the texts of inputs 1 and 2.
    if (isConfigurationChanged()) {
        m_editsPending = true;
        for (int i = 0; i < 3; ++i) {
            m_enumManager->setValue(m_propState[i], 3);
            m_stringManager->setValue(m_propCounter[i], tr("Unknown"));
            setPropertyLevel(m_propState[i], 0);
            setPropertyLevel(m_groupInput[i], 0);
        }
        return true;
    }
    // The edits match the device again, so the pending flag and the editor marks are cleared.
    m_configurationClean = true;
    m_editsPending = false;
    clearEditorMarks();
    return false;
}

void DI_Nilvo::writeDeviceConfiguration()
{
    // An awake device gets a 90-second progress range, while a sleeping one, after confirmation,
    // gets 7200 seconds, that is two hours.
    if (awake()) {
        startWrite(90);
        return;
    }
    // Asked without waiting (once: its answer writes); no answer comes once
    // the device is gone.
    m_powerSaveQuestion.ask(this,
                            tr("This means settings saving can take a long time up to several hours. If you want to "
                               "wake up device you should tap case button.\nSave changes?"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton, QString(), [this](int answer) {
                                if (answer == QMessageBox::Ok)
                                    startWrite(7200);
                            });
}

void DI_Nilvo::startWrite(int progressMaximum)
{
    setWritePanelMaximum(progressMaximum);
    // The warning covers speed indexes 2 and 3 outside the heat mode and does not stop the write.
    if (speedMode() > 1 && workMode() != HeatCounter)
        Notices::tell(QMessageBox::Warning, tr("It is recommended to set the polling rate to 300 or 500 imp/hour."),
                      tr("Warning!"));

    const quint8 counterMode = quint8(inputMode());
    // Five bytes: work mode, the counter mode twice, a zero byte and the speed index. Water + leak
    // detector, NAMUR and 500 iph give 01 01 01 00 01.
    const QByteArray settings =
        packetBytes({quint8(workMode()), counterMode, counterMode, 0x00, quint8(speedMode())});
    const QString name = settingsStepName(
        {m_propWorkMode->propertyName(), m_propCounterMode->propertyName(), m_propSpeedMode->propertyName()});
    if (m_propWorkMode->isModified()) {
        // A new work mode starts the three pulse counters from zero.
        addSettingSteps(memoryWriteSteps(name, 0x48, QByteArray(12, '\0') + settings));
        setCounterTexts(tr("Reading"));
    } else {
        addSettingSteps(memoryWriteSteps(name, 0x54, settings));
    }
    // The base write runs only after the setting steps are queued.
    DeviceItem::writeDeviceConfiguration();
}

// ---------------------------------------------------------------- state

void DI_Nilvo::updateState(const deviceInfo_t &info, QByteArray state)
{
    // The new state bytes are loaded first, because every stateValue call below reads them.
    loadState(info, state);
    // A zero case bit marks the case row as a fault; a zero main power bit does the same for the
    // battery row.
    setPropertyLevel(m_propCase, DeviceKit::levelWhen(!stateValue("state.fCase"), MarkFault));
    setPropertyLevel(m_propBattery, DeviceKit::levelWhen(!stateValue("state.fMainPwr"), MarkFault));
    m_enumManager->setValue(m_propBattery, int(stateValue("state.fMainPwr")));
    // An awake device shows the "30 sec" transmit interval, and a sleeping one shows "60 min".
    m_enumManager->setValue(m_propInterval, int(awake()));

    const quint8 inputs = quint8(stateValue("bActiveZone"));
    // With no active input the settings count as not loaded and the layout is left alone; the next
    // state with inputs lays it out and fills the editors.
    if (inputs == 0) {
        m_settingsNotLoaded = true;
        DeviceItem::updateState(info, state);
        return;
    }
    const int m = deviceWorkMode();
    const int t = deviceCounterType();

    if (m_settingsNotLoaded) {
        applyLayout(m, t - 1);
        loadEditors(m, t);
        m_editsPending = false;
        m_rememberedInputs = inputs;
    } else if (inputs != m_rememberedInputs) {
        // The device's inputs changed (a write took effect): only the editors follow.
        m_rememberedInputs = inputs;
        loadEditors(m, t);
        return;
    } else if (isConfigurationChanged()) {
        // The user's edits, and the inputs shown unknown, stay.
        DeviceItem::updateState(info, state);
        return;
    } else {
        m_editsPending = false;
        applyLayout(m, t - 1);
        m_rememberedInputs = inputs;
        // The first state that matches after a write ends it: the write panel returns to NoChanges
        // and the counters show "Reading" until the next read.
        if (writeSettingsState() == WidgetDeviceWriteSettings::WritingSettings) {
            qDebug().noquote() << QStringLiteral("Finished applying settings to the Zentar-NILVO2");
            setWriteSettingsState(WidgetDeviceWriteSettings::NoChanges);
            setCounterTexts(tr("Reading"));
            emit updateProperties(this);
            return;
        }
        if (m_propWorkMode->isModified() && workMode() == m)
            setPropertyModified(m_propWorkMode, false);
        // The input 3 alarm is shown unless the counter type is 3.
        if (t != 3 && inUse(3)) {
            const int alarm = int(stateValue("Z3.fAlarm"));
            m_enumManager->setValue(m_propState[2], alarm);
            setPropertyLevel(m_propState[2], DeviceKit::levelWhen(alarm, MarkAlarm));
        }
        if (m_propCounterMode->isModified()) {
            // The counter mode editor gets back the value judgeEdit remembered.
            m_editEnumManager->setValue(m_propCounterMode, m_rememberedCounter);
            setPropertyModified(m_propCounterMode, false);
        }
        if (m_propSpeedMode->isModified() && speedMode() == speed())
            setPropertyModified(m_propSpeedMode, false);
    }

    // decodeInputs also clears m_settingsNotLoaded, so later states take the branches above
    // instead of the first-load path.
    decodeInputs(t);
    recordFields(info.serialNumber, m, t);
    DeviceItem::updateState(info, state);
}

void DI_Nilvo::decodeInputs(int counterType)
{
    const auto decode = [this, counterType](int i, const char *cut, const char *shortCircuit) {
        const bool faulty = stateValue(cut) || stateValue(shortCircuit);
        // The state index is cut + 2 × short circuit: a cut alone gives 1 "Cut", a short alone
        // gives 2 "Short circuit" and both give 3 "Unknown". Fault marks appear only for counter
        // type 2 (NAMUR).
        m_enumManager->setValue(m_propState[i], int(stateValue(cut) + 2 * stateValue(shortCircuit)));
        const quint32 level = DeviceKit::levelWhen(counterType == 2 && faulty, MarkFault);
        setPropertyLevel(m_groupInput[i], level);
        setPropertyLevel(m_propState[i], level);
    };
    // For type 3, input 1's alarm is shown on input 3's group and counter row, where the heat
    // counter shows, and the levels of inputs 1 and 2 are cleared.
    if (counterType == 3) {
        const quint32 level = DeviceKit::levelWhen(stateValue("Z1.fAlarm"), MarkAlarm);
        setPropertyLevel(m_groupInput[2], level);
        setPropertyLevel(m_propCounter[2], level);
        for (int i = 0; i < 2; ++i) {
            setPropertyLevel(m_groupInput[i], 0);
            setPropertyLevel(m_propState[i], 0);
        }
    } else {
        decode(0, "Z1.fCut", "Z1.fShortCircuit");
    }
    if (inUse(2))
        decode(1, "Z2.fCut", "Z2.fShortCircuit");
    // Without input 3 its group level is cleared, even after the type 3 branch has set it.
    if (inUse(3)) {
        const quint32 level = DeviceKit::levelWhen(stateValue("Z3.fAlarm"), MarkAlarm);
        setPropertyLevel(m_groupInput[2], level);
        setPropertyLevel(m_propCounter[2], level);
    } else {
        setPropertyLevel(m_groupInput[2], 0);
    }
    m_settingsNotLoaded = false;
}

void DI_Nilvo::recordFields(quint32 serial, int workMode, int counterType)
{
    // Values are narrowed to int before storing.
    const auto store = [this, serial](const char *key, qint64 value) {
        storeFieldValue(QLatin1String(key), serial, int(value));
    };
    const bool heat = heatSetUp();
    store("workMode", workMode);
    store("sensorSpeed", speed());
    store("sensorCntType", counterType);
    // The heat setup records input 3's text under "Zone1Value": "12 imp" stores 12, and "Reading"
    // stores 0.
    store("Zone1Value", leadingNumber(m_counterTexts.at(heat ? 2 : 0)));
    if (!heat)
        store("Zone2Value", leadingNumber(m_counterTexts.at(1)));
    if (inUse(1)) {
        // The input 1 speed is not recorded for counter type 3.
        if (counterType != 3)
            store("Zone1btfSpeed", stateValue("Z1.btfSpeed"));
        store("Zone1btfCntType", stateValue("Z1.btfCntType"));
        if (counterType == 2)
            store("Zone1State", stateValue("Z1.fCut") + 2 * stateValue("Z1.fShortCircuit"));
        store("Zone1fFail", stateValue("Z1.fFail"));
        store("Zone1fAlarm", stateValue("Z1.fAlarm"));
    }
    if (inUse(2)) {
        store("Zone2btfSpeed", stateValue("Z2.btfSpeed"));
        store("Zone2btfCntType", stateValue("Z2.btfCntType"));
        if (counterType == 2)
            store("Zone2State", stateValue("Z2.fCut") + 2 * stateValue("Z2.fShortCircuit"));
        store("Zone2fFail", stateValue("Z2.fFail"));
        store("Zone2fAlarm", stateValue("Z2.fAlarm"));
    }
    if (inUse(3))
        store("Zone3fAlarm", stateValue("Z3.fAlarm"));
}

// ---------------------------------------------------------------- flags and texts

bool DI_Nilvo::isFeatureSupported(int feature) const
{
    // Only feature 0 is supported, and only while the device is awake with firmware at least 1.18.
    return feature == 0 && awake() && QVersionNumber::compare(firmwareVersion(), QVersionNumber(1, 18)) >= 0;
}

bool DI_Nilvo::hasAlarm() const
{
    // Any active input with its alarm bit set counts as an alarm.
    return (inUse(1) && stateValue("Z1.fAlarm")) || (inUse(2) && stateValue("Z2.fAlarm"))
        || (inUse(3) && stateValue("Z3.fAlarm"));
}

bool DI_Nilvo::hasFault() const
{
    // A zero main power bit or a zero case bit is a fault by itself. A cut or a short circuit
    // counts only for an input whose counter type is 2.
    if (!stateValue("state.fMainPwr") || !stateValue("state.fCase"))
        return true;
    const auto faulty = [this](const char *fail, const char *type, const char *cut, const char *shortCircuit) {
        return stateValue(fail) || (stateValue(type) == 2 && (stateValue(cut) || stateValue(shortCircuit)));
    };
    return (inUse(1) && faulty("Z1.fFail", "Z1.btfCntType", "Z1.fCut", "Z1.fShortCircuit"))
        || (inUse(2) && faulty("Z2.fFail", "Z2.btfCntType", "Z2.fCut", "Z2.fShortCircuit"))
        || (inUse(3) && stateValue("Z3.fFail"));
}

QString DI_Nilvo::addressText() const
{
    const int a = wiredAddress();
    // A zero address is shown as "Not assigned", and with no active input the address is shown on
    // its own.
    if (a == 0)
        return tr("Not assigned");
    if (!inUse(1) && !inUse(2) && !inUse(3))
        return QString::number(a);
    const auto shown = [](int address) {
        // Inputs 2 and 3 use the next two addresses, and any address of 128 or more shows as "*".
        // For example, address 126 with all three inputs gives "126, 127, *".
        return address >= 128 ? QStringLiteral("*") : QString::number(address);
    };
    QString text;
    if (inUse(1))
        text = QString::number(a);
    if (inUse(2))
        text += QStringLiteral(", ") + shown(a + 1);
    if (inUse(3))
        text += QStringLiteral(", ") + shown(a + 2);
    return text;
}

QVariant DI_Nilvo::data(int role) const
{
    switch (role) {
    case DeviceRole::StatusText: {
        const QString base = DeviceItem::data(role).toString();
        // Offline items show only the base text.
        if (!isOnline())
            return base;
        // The state suffixes of inputs 1 and 2 depend only on input 1's counter type being 2.
        const bool namur = stateValue("Z1.btfCntType") == 2;
        const auto suffix = [this, namur](int i) {
            return namur ? QStringLiteral(" (%1)").arg(m_propState[i]->valueText()) : QString();
        };
        const QString interval =
            tr("Transmit interval") + QStringLiteral(": ") + (awake() ? tr("30 sec") : tr("60 min"));
        QString text;
        // Without input 1 the text is "Error"; input 1 without input 2 shows the input 3 counter.
        if (!inUse(1))
            text = tr("Error");
        else if (inUse(2) && inUse(3))
            text = tr("Input 1: %1%4, Input2: %2%5, sensor: %3, %6")
                       .arg(m_propCounter[0]->valueText(), m_propCounter[1]->valueText(), m_propState[2]->valueText(),
                            suffix(0), suffix(1), interval);
        else if (inUse(2))
            text = tr("Input 1: %1%3, Input2: %2%4, %5")
                       .arg(m_propCounter[0]->valueText(), m_propCounter[1]->valueText(), suffix(0), suffix(1),
                            interval);
        else
            text = tr("Input 3: %1, %2").arg(m_propCounter[2]->valueText(), interval);

        const QString alarm = QStringLiteral(", ") + tr("Alarm");
        const QString baseTail = QStringLiteral(", ") + base;
        // With input 3 in use, only power or case faults append the base text, and the alarm is
        // added otherwise. Without input 3, a fault appends the base text, an alarm adds "Alarm",
        // and the base text is appended in all other cases.
        if (inUse(3)) {
            if (!stateValue("state.fMainPwr") || !stateValue("state.fCase"))
                text += baseTail;
            else if (hasAlarm())
                text += alarm;
        } else if (hasFault()) {
            text += baseTail;
        } else {
            text += hasAlarm() ? alarm : baseTail;
        }
        return DeviceKit::statusWithoutEmptyParts(text);
    }
    case DeviceRole::ClassValue:
        // Both counts come from the last block that differed, 0 before any reply.
        return uint(count(0));
    case DeviceRole::Value2:
        return uint(count(1));
    case DeviceRole::ClassFlag:
        return int(awake());
    case Qt::BackgroundRole:
        // Anything but connection state 2 is grey. After that the order is alarm red, fault
        // yellow, awake green, then the base colour.
        if (connectionState() != 2)
            return QColor(210, 210, 210);
        if (hasAlarm())
            return QColor(255, 180, 180);
        if (hasFault())
            return QColor(255, 234, 173);
        if (awake())
            return QColor(90, 255, 90);
        return DeviceItem::data(role);
    default:
        return DeviceItem::data(role);
    }
}
