/*
 * Shared behaviour of fire detector items: the common field names and titles, version checks, the
 * case-control and tech-run actions, and the alarm-level exchange. Case control is offered either
 * as two fixed actions or as one toggle whose label follows state.fCtrlCase. The alarm level is
 * read by an additional-data request; writing it runs as a setting step, and its acknowledgement
 * schedules a re-read after readDelay and marks the settings saved.
 */
#include "firedetector.h"

#include "commandreport.h"
#include "settings.h"
#include "widgetdevicewritesettings.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace {
// Read at every scheduling, so setReadDelay reaches items already made.
int readDelay = 1000;

// TechRunAction is added by the constructor; the case ids only by addCaseActions.
enum CaseActionId { DisableCaseAction = 0, EnableCaseAction = 1, ToggleCaseAction = 2, TechRunAction = 3 };
} // namespace

FireDetectorItem::FireDetectorItem(const deviceInfo_t &info, bool kastrelMode, DescriptionFn describe)
    : DeviceItem(info, kastrelMode, describe)
{
    m_actions << DeviceAction{TechRunAction, tr("Tech run")};
}

QStringList FireDetectorItem::commonFieldNames()
{
    return {"gpCtrlCase", "gpCase", "gpMainPwr", "gpMainBattery", "reservPwrState", "rl", "gpRssi", "fAlarm", "devState"};
}

DeviceKit::TitledKeys FireDetectorItem::commonTitles()
{
    return {{"gpCtrlCase", tr("Case control")},
            {"gpCase", tr("Case")},
            {"gpMainPwr", tr("Battery state")},
            {"gpMainBattery", tr("Battery voltage")},
            {"reservPwrState", tr("Reserve battery state")},
            {"rl", tr("RL")},
            {"gpRssi", tr("Signal level")},
            {"fAlarm", tr("Alarm")},
            {"devState", tr("State")}};
}

bool FireDetectorItem::firmwareAtLeast(int major, int minor) const
{
    // QVersionNumber compares segment by segment as numbers, so 1.10 counts as at least 1.8.
    return QVersionNumber::compare(firmwareVersion(), QVersionNumber(major, minor)) >= 0;
}

bool FireDetectorItem::hardwareAtLeast(int major, int minor) const
{
    return QVersionNumber::compare(hardwareVersion(), QVersionNumber(major, minor)) >= 0;
}

void FireDetectorItem::setReadDelay(int ms)
{
    readDelay = ms;
}

bool FireDetectorItem::hasAlarm() const
{
    // No alarm unless the link state is 2, whatever Z1.fAlarm holds.
    return m_info.linkState == 2 && stateValue("Z1.fAlarm");
}

bool FireDetectorItem::supplyOrCaseFault() const
{
    // True when either supply flag is clear or the case flag is clear: reserve set and main clear
    // gives true.
    return !(stateValue("state.fReservPwr") && stateValue("state.fMainPwr")) || !stateValue("state.fCase");
}

void FireDetectorItem::executeAction(const int &id)
{
    switch (id) {
    case DisableCaseAction:
        disableCase();
        break;
    case EnableCaseAction:
        enableCase();
        break;
    case ToggleCaseAction:
        // The toggle acts on the current flag: case control on means disable.
        if (stateValue("state.fCtrlCase"))
            disableCase();
        else
            enableCase();
        break;
    case TechRunAction:
        enableTechRunMode();
        break;
    default:
        DeviceItem::executeAction(id);
    }
}

void FireDetectorItem::addCaseActions()
{
    // Added once only, so repeated calls add no duplicate entries.
    if (m_caseActionsAdded)
        return;
    m_caseActionsAdded = true;
    if (!caseToggles()) {
        m_actions << DeviceAction{DisableCaseAction, tr("Disable case")} << DeviceAction{EnableCaseAction, tr("Enable case")};
        return;
    }
    // The index only marks that the toggle exists; updateCaseAction looks the entry up by id.
    m_caseAction = m_actions.size();
    m_actions << DeviceAction{ToggleCaseAction, QString()};
    updateCaseAction();
}

void FireDetectorItem::updateCaseAction()
{
    if (!caseToggles() || m_caseAction < 0)
        return;
    // Found by its id: the RSSI plot entry before it may come and go.
    for (DeviceAction &action : m_actions)
        if (action.id == ToggleCaseAction)
            action.text = stateValue("state.fCtrlCase") ? tr("Disable case") : tr("Enable case");
}

void FireDetectorItem::caseCommand(bool on)
{
    // The reboot applies the setting: it goes only once the setting is written.
    CommandReport::run(on ? tr("Enable case") : tr("Disable case"), {this},
                       {CommandReport::Step::direct(
                            tr("the case setting"),
                            packetBytes({PT_DEVICE_EEPROM_WRITE_REQ, deviceId(), 0x3E, 0x00, quint8(on ? 0x01 : 0x00)}),
                            PT_DEVICE_EEPROM_WRITE_ACK),
                        CommandReport::Step::direct(tr("the reboot"), packetBytes({PT_REBOOT_DEVICE, deviceId()}),
                                                    PT_REBOOT_DEVICE_ACK)});
}

void FireDetectorItem::enableCase()
{
    caseCommand(true);
}

void FireDetectorItem::disableCase()
{
    caseCommand(false);
}

void FireDetectorItem::enableTechRunMode()
{
    // Five fixed bytes, then the indication and LQI times from the settings, each cut to its low
    // byte: 300 would go as 44.
    QByteArray payload = packetBytes({0x00, 0x05, 0x01, 0x03, 0x01});
    payload.append(char(readSetting(QLatin1String(SettingsKey::IndicationTime)).toInt()));
    payload.append(char(readSetting(QLatin1String(SettingsKey::LQITime)).toInt()));
    CommandReport::send(tr("Tech run"), {this}, payload);
}

void FireDetectorItem::requestAlarmLevel()
{
    // Skipped while an address reset is pending; once the item is gone the reply handler returns
    // false.
    if (isAddressResetPending())
        return;
    QPointer<FireDetectorItem> self(this);
    emit sendPacket(packetBytes({PT_GET_RFADDITIONAL_DATA, deviceId()}),
                    [self](const Packet &reply) { return self && self->alarmLevelReply(reply); });
}

void FireDetectorItem::requestAlarmLevelLater()
{
    // The item is the timer's context: a removed item asks nothing.
    QTimer::singleShot(readDelay, this, [this] { requestAlarmLevel(); });
}

bool FireDetectorItem::alarmLevelReply(const Packet &reply)
{
    const quint8 type = packetTypeOf(reply);
    if (type != PT_GET_RFADDITIONAL_DATA_ACK) {
        qWarning().noquote() << wrongReplyTypeText(type);
        return false;
    }
    // A short reply is still claimed, returning true, but nothing is applied; only a wrong type
    // returns false.
    if (reply.data.size() < alarmLevelReplyBytes()) {
        qWarning().noquote() << QStringLiteral("%1: alarm level reply of %2 bytes, %3 expected")
                                    .arg(deviceId())
                                    .arg(reply.data.size())
                                    .arg(alarmLevelReplyBytes());
        return true;
    }
    alarmLevelReceived(reply.data);
    return true;
}

void FireDetectorItem::sendAlarmLevel(const QByteArray &record, const QString &done)
{
    // The record is cut or zero-padded to exactly RecordBytes: one two bytes short gets two zeros
    // appended.
    QByteArray packet = packetBytes({PT_SET_RFADDITIONAL_DATA, deviceId()}) + record.left(RecordBytes);
    packet.append(QByteArray(RecordBytes - qMin(record.size(), RecordBytes), '\0'));
    // A settings write of its own: the panel moves only by the acknowledgement.
    CommandReport::Step step = CommandReport::Step::direct(QString(), packet, PT_SET_RFADDITIONAL_DATA_ACK);
    QPointer<FireDetectorItem> self(this);
    step.answered = [self, done](const Packet &reply) {
        // Without this acknowledgement acknowledged is never called, so the settings are not
        // marked saved.
        if (self && packetTypeOf(reply) == PT_SET_RFADDITIONAL_DATA_ACK)
            self->acknowledged(done);
    };
    addSettingSteps({step});
    runSettingSteps();
}

void FireDetectorItem::acknowledged(const QString &done)
{
    qDebug().noquote() << done;
    // The re-read, after readDelay, shows what the device now holds.
    requestAlarmLevelLater();
    setWriteSettingsState(WidgetDeviceWriteSettings::SettingsSaved);
}
